// The command-program interpreter: events, programs, the injection list, settings snapshots,
// and the graphics-side evaluator of dependency expressions (slot 29).
#pragma once
#include "device.h"

struct ActStep;

// ---- dependency expressions (slot 29) ---------------------------------------------------------
INT WINAPI PSEvaluateDependencies(const MCB* mcb, DependencyExpression expression, void* block1, void* block2,
                                  INT parameter);

// ---- command programs ---------------------------------------------------------------------------
enum PSEvent : DWORD {
    PSEVENT_STARTDOC = 0,
    PSEVENT_ENDDOC = 1,
    PSEVENT_STARTPAGE = 2,
    PSEVENT_ENDPAGE = 3,
    PSEVENT_ABORTDOC = 4,
    PSEVENT_JCL_PROLOG = 0x8001,
    PSEVENT_STARTDOC_SPOOL = 0x8002,
    PSEVENT_ENDDOC_SPOOL = 0x8003,
    PSEVENT_START_LOGICAL_PAGE = 0x8004,
    PSEVENT_END_LOGICAL_PAGE = 0x8005,
};
void PSRunEvent(PDEV* pdev, DWORD event);
void PSRunProgram(PDEV* pdev, const ActStep* program);
// The model's program list n (0-5: the PSL2Data programs of the MODEL_LIST command), or null;
// and running it.
const ActStep* PSModelList(PDEV* pdev, ULONG n);
void PSRunModelList(PDEV* pdev, ULONG n);
void PSRunActList(PDEV* pdev, const ActStep* program, BYTE* block);
#define PS_RETURN_STACK 16

// Injection list (POSTSCRIPT_INJECTION, SPCLPASSTHROUGH2).
struct PSInjection {
    PSInjection* pNext;
    USHORT wPoint;
    USHORT wPage;       // 0: every page
    DWORD cb;
    BYTE data[1];
};
BOOL PSAddInjection(PDEV* pdev, USHORT point, USHORT page, const BYTE* bytes, DWORD cb);
// Writes the nodes of a point; FALSE when the list has none for it.
BOOL PSWriteInjection(PDEV* pdev, USHORT point);
void PSFreeInjections(PDEV* pdev);

// Settings snapshots.
struct PSSnapshot {
    PSSnapshot* pNext;
    ULONG cRefs;
    BYTE block[1];      // a whole settings block
};
BOOL PSSnapshotPush(PDEV* pdev, const BYTE* block);
PSSnapshot* PSSnapshotGet(PDEV* pdev, INT id);
BOOL PSSnapshotPop(PDEV* pdev, INT id);
BOOL PSSnapshotCopyStack(PDEV* to, PDEV* from);
void PSSnapshotFreeAll(PDEV* pdev);

