// Dependency expressions: postfix programs of 32-bit words over two settings blocks.
#pragma once
#include "modeldata/mcb.h"

// Operator codes.
enum : INT {
    DEP_EQ = -1, DEP_NE = -2, DEP_AND = -3, DEP_OR = -4, DEP_NOT = -5, DEP_GT = -6, DEP_LT = -7,
    DEP_GE = -8, DEP_LE = -9, DEP_END = -10, DEP_BLOCK2 = -11, DEP_BLOCK1 = -12, DEP_STRLEN = -13,
    DEP_BAND = -14, DEP_BOR = -15, DEP_BXOR = -16, DEP_ADD = -17, DEP_SUB = -18, DEP_MUL = -19,
    DEP_DIV = -20, DEP_MOD = -21, DEP_ASSIGN = -22, DEP_B2_BYTE = -24, DEP_B2_WORD = -25,
    DEP_B2_INT = -26, DEP_B1_BYTE = -28, DEP_B1_WORD = -29, DEP_B1_INT = -30, DEP_PARAM = -31,
    DEP_B1_STRLEN8 = -32, DEP_B2_STRLEN8 = -33, DEP_SET_BYTE = -34, DEP_SET_WORD = -35,
    DEP_SET_INT = -36, DEP_DEF_BYTE = -38, DEP_DEF_WORD = -39, DEP_DEF_INT = -40,
    DEP_LITERAL = -41, DEP_LOOK = -42,
};
constexpr int kDepStackSize = 50;
// The always-true marker panelcore stores for a hidden control.
inline const INT* const kDepAlwaysTrue = reinterpret_cast<const INT*>(-1);

// Mapping directions, also the parameter of the expressions the model library evaluates.
enum : INT { MAP_UICB_TO_DM = 0, MAP_DM_TO_UICB = 1, MAP_DM_TO_DM = 2, MAP_UICB_TO_UICB = 3 };

enum DepSide { DEP_SIDE_UI = 1, DEP_SIDE_GRAPHICS = 2 };

// Evaluates an expression with the operator set of one side. Both blocks are settings blocks
// of the MCB's size (block 2 may be null when the expression does not use it); lookFlag is
// what -42 pushes on the interface side. A null expression and the always-true marker are
// true. A push onto a full stack of 50 is dropped. An expression that pops an empty stack, divides by zero,
// uses an operator of the other side or an unknown one, addresses a value outside its
// block or runs on without -10 evaluates to 0 and writes nothing out of bounds.
INT EvaluateExpression(DepSide side, const MCB* mcb, DependencyExpression expr, void* block1, void* block2,
                       INT param, INT lookFlag = 1);

// The setting words an expression reads or assigns (interface side), appended to list
// (entries before the first -1 are kept; capacity entries at most, the -1 included);
// duplicates removed on request, keeping first occurrences. Returns the number of entries
// including the -1.
INT CollectDependencyWords(DependencyExpression expr, INT* list, INT capacity, BOOL unique);

// The first of count conditions that holds on a settings block (evaluated with the given
// parameter), or -1: the walk that opens a page's conditional sub-dialog.
INT FirstHoldingCondition(const MCB* mcb, const DependencyExpression* conditions, INT count, void* uicb, INT param);

// The model library's entry: the evaluator of the MCB's side (panelcore's table slot 13 on
// the interface side, the core's slot 29 on the graphics side, this library's own when the
// slot is empty).
INT EvaluateDependencies(const MCB* mcb, DependencyExpression expr, void* block1, void* block2, INT param);


