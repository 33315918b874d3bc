// Command programs of the model data: the steps the PostScript core runs at document, page
// and setting events, the PDL texts they write, and the PSL2Data block of the core.
#pragma once
#include "windows.h"
#include "modeldata/modeldata.h"

// One step {opcode, operand}.
struct ActStep {
    DWORD dwOpcode;
    const void* pOperand;
};
typedef const ActStep* ActList;

enum ActOpcode : DWORD {
    ACT_RETURN = 0,
    ACT_END = 1,
    ACT_IF = 2,
    ACT_COMMAND = 3,
    ACT_ADDON = 4,
    ACT_TEXT = 5,
    ACT_SELECT_TEXT = 6,
    ACT_INT = 7,
    ACT_STRING = 8,
    ACT_WRITE_CALLBACK = 12,
    ACT_MODEL_LIST = 13,
    ACT_RECORD = 17,
    ACT_FOR = 18,
    ACT_CALL = 19,
    ACT_FLAGS = 20,
    ACT_INJECTION = 25,
};

// Operand areas: where (area, offset) points.
enum ActArea : DWORD {
    AREA_PDEV = 0,      // from the start of the core's device record
    AREA_DOCUMENT = 1,  // from the start of the settings block
    AREA_PRINTER = 2,   // from its PrtSticky part
    AREA_JOB = 3,       // from its RunTimeArea
};

// A text of the model data: text is the bytes, or a type-259 resource id when at most 0xFFFF;
// length is the byte count, or the command or list number for ACT_COMMAND / ACT_MODEL_LIST.
struct PdlText {
    INT iTag;           // -1: end entry of a selection list
    const void* pText;
    DWORD dwLength;
    DWORD dwFlags;
};
constexpr INT PDL_TAG_END = -1;
constexpr DWORD PDL_HEX = 0x001;        // hex runs in angle brackets
constexpr DWORD PDL_WRAP_OPEN = 0x100;  // failure-tolerant wrapper before the text (fDSC)
constexpr DWORD PDL_WRAP_CLOSE = 0x200; // and after it
constexpr DWORD PDL_NOT_EPS = 0x400;    // left out in encapsulated and overlay-form output

// Operand records.
struct ActIfOperand {
    DependencyExpression pCondition;
    ActList pThen;
    ActList pElse;
};
struct ActAddOnOperand {
    DWORD dwArg1;
    DWORD dwAddOnId;
    DWORD dwArg2;
};
struct ActSelectOperand {
    const PdlText* pList;
    DWORD dwArea;
    DWORD dwOffset;
    DWORD dwSettingWord;
};
struct ActValueOperand {      // ACT_INT, ACT_STRING
    DWORD dwForm;             // ACT_STRING: STRING_AS_STORED, or STRING_PJL_VALUE; else ignored
    DWORD dwArea;
    DWORD dwOffset;
};
// ACT_STRING forms: the text as stored, or a stored PostScript string text (the escaped document
// title) as the plain text of a quoted PJL value, its backslash escapes taken off.
#define STRING_AS_STORED 0u
#define STRING_PJL_VALUE 1u
struct ActCallbackOperand {
    DWORD dwIgnored;
    DWORD dwValue1;           // the request number
    DWORD dwValue2;
};
struct ActRecordOperand {
    DWORD dwSubOp;
    DWORD dwArea;
    DWORD dwOffset;
    INT iId;
    ActList pSubList;
};
struct ActForOperand {
    DWORD dwArea;
    DWORD dwOffset;
    DependencyExpression pFrom;
    INT iStep;
    DependencyExpression pTo;
    ActList pBody;
};
struct ActInjectionOperand {
    DWORD dwPoint;            // low 16 bits
    ActList pDefault;
};

// Built-in commands of ACT_COMMAND (the PdlText length word).
enum CoreCommand : DWORD {
    CORE_CREATOR = 0,
    CORE_BBOX = 1,
    DICT_PROLOG = 2,
    DICT_BEGIN = 3,
    SCREENING = 4,
    COLOUR_TABLES = 5,
    START_PAGE0 = 6,
    PAGECOUNT = 7,
    SETMATRIX = 8,
    CLEAN_FORMS = 9,
    FORMS = 10,
    RESTORE = 11,
    SAVE = 12,
    NUMBER_OF_PAGES = 13,
    RESOURCE_COMMENTS = 14,
    FLUSH_CHANNEL = 15,
    LZW_START = 16,
    LZW_END = 17,
    CORESHOWPAGE = 19,
};

// Model lists of ACT_MODEL_LIST.
enum ModelListNumber : DWORD {
    PPD_PROLOG = 0,
    PPD_STARTDOC = 1,
    PPD_STARTPAGE = 2,
    PPD_ENDPAGE = 3,
    PPD_ENDDOC = 4,
    PPD_ABORTDOC = 5,
};

// {setting id, value list} pairs of MapUItoValues; id -1 ends. A value list starts with its
// count.
struct ValueListMapRow {
    INT iSettingId;
    const INT* pValues;
};

// One choice of BitmapCompressionList: its rules of 15 words each {bits per pixel (0 any), size
// threshold, row threshold, then three results {flag, value, count, table}}.
struct BitmapCompressionEntry {
    DWORD nRules;
    const LONG* pRules;
};

// The core's block of model constants (52 words).
struct PSL2DataBlock {
    DWORD dwKind;                       // 0: 1028
    DWORD cbSize;                       // 1: 208
    const ValueListMapRow* pMapUItoValues;  // 2
    const DWORD* pPrinterMemoryTable;   // 3: count, then bytes
    const CHAR* pdl_Reset;              // 4
    const CHAR* pdl_JCLStart;           // 5
    const CHAR* pdl_JCLtoPS;            // 6
    const CHAR* pdl_PStoJCL;            // 7
    ActList ActJCLProlog;               // 8
    ActList ActPrologPPD;               // 9
    ActList ActStartDocPPD;             // 10
    ActList ActEndDocPPD;               // 11
    ActList ActAbortDocPPD;             // 12
    ActList ActStartPagePPD;            // 13
    ActList ActEndPagePPD;              // 14
    DWORD dwWord15;                     // 15: 1
    const INT* pMultipleImagesTable;    // 16: {pages, columns} pairs ended by -1
    DWORD dwRequest[3];                 // 17-19
    DWORD dwDefaultScreenAngle;         // 20
    DWORD dwDefaultScreenFrequency;     // 21
    DWORD dwEPSLanguageLevel;           // 22
    DWORD dwFlags;                      // 23
    const void* pTTFontTable;           // 24
    ActList ActStartDocSpool;           // 25
    ActList ActEndDocSpool;             // 26
    ActList ActStartLogicalPage;        // 27
    ActList ActEndLogicalPage;          // 28
    DWORD dwType1ThresholdModeWord;     // 29
    DWORD dwType1ThresholdWord;         // 30
    DWORD dwFontCountWord;              // 31
    LONG lChannelTestWord;              // 32
    LONG lChannelTestValue;             // 33
    DWORD dwFontWords[6];               // 34-39
    DWORD dwBitmapCompressionWord;      // 40
    DWORD nBitmapCompressionRules;      // 41
    const void* pBitmapCompressionList; // 42
    DWORD dwJPEGCompressionWord;        // 43
    DWORD nJPEGCompressionRows;         // 44
    const void* pJPEGCompressionMethod; // 45
    DWORD dwFlateLevelWord;             // 46
    DWORD dwTokenisedPSWord;            // 47
    DWORD dwGreyWeightsWord;            // 48
    const void* pGreyWeights;           // 49
    const void* pType42SubsTable;       // 50
    DWORD dwWord51;                     // 51
};
constexpr DWORD PSL2_FLAG_SETUP_AT_STARTDOC = 0x8000;

static_assert(sizeof(ActStep) == 8 && sizeof(PdlText) == 16, "32-bit model data records");
static_assert(sizeof(PSL2DataBlock) == 208, "PSL2Data is 52 words");
static_assert(offsetof(PSL2DataBlock, ActJCLProlog) == 8 * 4 && offsetof(PSL2DataBlock, dwFlags) == 23 * 4);
static_assert(offsetof(PSL2DataBlock, ActStartDocSpool) == 25 * 4 && offsetof(PSL2DataBlock, lChannelTestWord) == 32 * 4);
static_assert(offsetof(PSL2DataBlock, dwTokenisedPSWord) == 47 * 4);

// The programs of the model (ModelData indexes 11-15) and its PSL2Data (index 59).
extern const ActStep ActStartDocWithMacro[];
extern const ActStep ActEndDocWithMacro[];
extern const ActStep ActAbortDocWithMacro[];
extern const ActStep ActStartPageWithMacro[];
extern const ActStep ActEndPageWithMacro[];
extern const PSL2DataBlock PSL2Data;
