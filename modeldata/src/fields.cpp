// The tables derived from the field list: Meanings, WinIniTable, the setting-id map and
// the default blocks DocStickyInitial and PrtStickyInitial.
#include <algorithm>
#include <iterator>
#include "modeldata/modeldata.h"

namespace {

// The kind decides which WINI_ type a field gets in the tables below and how many rows it takes.
// K_INT and K_WORDS have no case of their own in WiniType and both end up as WINI_INT.
enum Kind { K_INT, K_FLAG, K_WORD, K_WSTR, K_WORDS, K_COLORADJ, K_HTINFO, K_HANDLE, K_TEXT8 };

// One entry per field, filled by the MD_DESC_ macros, from which the rows, offsets and id map
// below are all computed.
struct FieldDesc {
    // Zero means the field has no setting id; such fields are left out of the id map but still get
    // their table rows.
    INT id;
    const char* name;
    Kind kind;
    // Read only for K_WORDS, where it is the number of 4-byte words and so the number of rows.
    DWORD count;
    DWORD offset;   // from the start of the field's area (DEVMODE, PrtSticky, RunTimeArea)
    // Size of the whole field in bytes, even when the field is spread over several rows.
    DWORD size;
};

// The def argument is not used in the descriptors. Document offsets include kDocSettingsOffset
// because they count from the start of the whole devmode, while the printer and run-time ones
// count from the start of their own struct.
#define MD_DESC_DOC(id, name, kind, n, def) \
    {id, #name, K_##kind, n, DWORD(kDocSettingsOffset + offsetof(DocSettings, name)), sizeof(DocSettings::name)},
#define MD_DESC_PRT(id, name, kind, n, def) \
    {id, #name, K_##kind, n, DWORD(offsetof(PrtSettings, name)), sizeof(PrtSettings::name)},
#define MD_DESC_RUN(id, name, kind, n, def) \
    {id, #name, K_##kind, n, DWORD(offsetof(RunTimeSettings, name)), sizeof(RunTimeSettings::name)},
constexpr FieldDesc kDocFields[] = {MD_DOC_FIELDS(MD_DESC_DOC)};
constexpr FieldDesc kPrtFields[] = {MD_PRT_FIELDS(MD_DESC_PRT)};
constexpr FieldDesc kRunFields[] = {MD_RUN_FIELDS(MD_DESC_RUN)};

// Rows a field contributes to the field tables (a text edited as words has one per word).
constexpr int RowsOf(const FieldDesc& f) { return f.kind == K_WORDS ? int(f.count) : 1; }
template <size_t N>
constexpr int RowsOf(const FieldDesc (&fields)[N]) {
    int n = 0;
    for (const auto& f : fields) n += RowsOf(f);
    return n;
}
constexpr int kDocRows = RowsOf(kDocFields);
constexpr int kPrtRows = RowsOf(kPrtFields);
constexpr int kRunRows = RowsOf(kRunFields);
// Pins the row counts, so adding or removing a field in the lists stops the build until these
// numbers, and the meaning indexes that depend on them, are looked at again.
static_assert(kDocRows == 571 && kPrtRows == 32 && kRunRows == 135);

// Every field lies inside its area and the fields are in offset order.
template <size_t N>
constexpr bool Contiguous(const FieldDesc (&fields)[N], DWORD start, DWORD end) {
    // The variable at holds the end of the previous field. An offset below it means overlap or
    // wrong order; a gap passes, which leaves room for alignment padding.
    DWORD at = start;
    for (const auto& f : fields) {
        if (f.offset < at) return false;
        at = f.offset + f.size;
    }
    return at <= end;
}
static_assert(Contiguous(kDocFields, kDocSettingsOffset, kModelDevmodeSize));
static_assert(Contiguous(kPrtFields, 0, kModelPrtStickySize));
static_assert(Contiguous(kRunFields, 0, kModelRunTimeSize));

// Meanings.
struct PlainField {
    WORD type;
    WORD size;
    const char* name;
};
// The public DEVMODE (the panning fields as "dmBlank1" and "dmBlank2") and the private header.
constexpr PlainField kPlainRows[] = {
    {WINI_WTEXT, 64, "dmDeviceName"}, {WINI_WORD, 2, "dmSpecVersion"}, {WINI_WORD, 2, "dmDriverVersion"},
    {WINI_WORD, 2, "dmSize"}, {WINI_WORD, 2, "dmDriverExtra"}, {WINI_UINT, 4, "dmFields"},
    {WINI_WORD, 2, "dmOrientation"}, {WINI_WORD, 2, "dmPaperSize"}, {WINI_WORD, 2, "dmPaperLength"},
    {WINI_WORD, 2, "dmPaperWidth"}, {WINI_WORD, 2, "dmScale"}, {WINI_WORD, 2, "dmCopies"},
    {WINI_WORD, 2, "dmDefaultSource"}, {WINI_WORD, 2, "dmPrintQuality"}, {WINI_WORD, 2, "dmColor"},
    {WINI_WORD, 2, "dmDuplex"}, {WINI_WORD, 2, "dmYResolution"}, {WINI_WORD, 2, "dmTTOption"},
    {WINI_WORD, 2, "dmCollate"}, {WINI_WTEXT, 64, "dmFormName"}, {WINI_WORD, 2, "dmLogPixels"},
    {WINI_UINT, 4, "dmBitsPerPel"}, {WINI_UINT, 4, "dmPelsWidth"}, {WINI_UINT, 4, "dmPelsHeight"},
    {WINI_UINT, 4, "dmDisplayFlags"}, {WINI_UINT, 4, "dmDisplayFrequency"}, {WINI_UINT, 4, "dmICMMethod"},
    {WINI_UINT, 4, "dmICMIntent"}, {WINI_UINT, 4, "dmMediaType"}, {WINI_UINT, 4, "dmDitherType"},
    {WINI_UINT, 4, "dmReserved1"}, {WINI_UINT, 4, "dmReserved2"}, {WINI_UINT, 4, "dmBlank1"},
    {WINI_UINT, 4, "dmBlank2"},
    {WINI_UINT, 4, "iVersion"}, {WINI_WTEXT, 64, "szDeviceName"}, {WINI_WTEXT, 240, "szPortName"},
    {WINI_INT, 4, "iPrinterIndex"}, {WINI_UINT, 4, "iPublicDevmodeSize"},
    {WINI_UINT, 4, "iPrivateDevmodeSize"}, {WINI_UINT, 4, "iCompleteDevmodeSize"},
    {WINI_UINT, 4, "iNumberOfAddOns"}, {WINI_UINT, 4, "iOffsetPS"}, {WINI_UINT, 4, "iOffsetSS"},
};
constexpr int kDevmodeRows = 34, kHeaderRows = 10;
static_assert(std::size(kPlainRows) == kDevmodeRows + kHeaderRows);
// These indexes repeat the order in which BuildMeanings appends its rows: plain, document,
// printer, run-time. Changing that order means changing them too, or WinIniTable would point at
// the wrong names.
constexpr int kFirstDocMeaning = kDevmodeRows + kHeaderRows;              // 44
constexpr int kFirstPrtMeaning = kFirstDocMeaning + kDocRows;             // 615
constexpr int kFirstRunMeaning = kFirstPrtMeaning + kPrtRows;             // 647
// iPrinterIndex is the fourth header row, hence 34 + 3. Inserting a header row before it shifts
// this index.
constexpr int kPrinterIndexMeaning = kDevmodeRows + 3;                    // 37
static_assert(kFirstPrtMeaning == 615 && kFirstRunMeaning == 647);
static_assert(kFirstRunMeaning + kRunRows == kMeaningsRows);

// Writes base followed by the suffix in decimal. Suffix 0 adds nothing, so the first word of a
// text keeps the bare name, the second ends in 1, and so on.
constexpr void SetName(CHAR (&dst)[32], const char* base, int suffix) {
    int n = 0;
    while (base[n]) {
        dst[n] = base[n];
        ++n;
    }
    if (suffix > 0) {
        // Digits come out lowest first and are copied back in reverse: 12 is stored as '2', '1'
        // and written as "12". Four places limit the suffix to 9999.
        char digits[4] = {};
        int d = 0;
        for (int v = suffix; v > 0; v /= 10) digits[d++] = char('0' + v % 10);
        while (d > 0) dst[n++] = digits[--d];
    }
    // At most 31 characters fit beside the terminator. During constant evaluation a throw is a
    // compile error, so a long name stops the build.
    if (n >= 32) throw "field name too long";
    dst[n] = 0;
}

// WinIniTable type of a document or printer field.
constexpr DWORD WiniType(Kind k) {
    switch (k) {
        case K_FLAG: return WINI_FLAG;
        case K_WORD: return WINI_WORD;
        case K_WSTR: return WINI_STRING;
        case K_COLORADJ: return WINI_COLORADJ;
        case K_HTINFO: return WINI_HTINFO;
        case K_HANDLE: return WINI_POINTER;
        case K_TEXT8: return WINI_TEXT;
        default: return WINI_INT;
    }
}

// Appends rows from index row on and returns the next free index, so that calls can be chained.
template <size_t N>
constexpr int AddMeanings(MeaningsTableData& t, int row, const FieldDesc (&fields)[N], bool runTime) {
    for (const auto& f : fields) {
        for (int i = 0; i < RowsOf(f); ++i, ++row) {
            MeaningRow& m = t.rows[row];
            DWORD type = WiniType(f.kind);
            // Only run-time strings are listed as WINI_WTEXT; document and printer strings keep
            // WINI_STRING.
            if (runTime && f.kind == K_WSTR) type = WINI_WTEXT;
            m.wType = WORD(type);
            // Sizes are the fields' own: a 16-bit field counts 2 bytes.
            m.wSize = WORD(f.kind == K_WORDS ? 4 : f.kind == K_WORD ? 2 : f.size);
            SetName(m.szName, f.name, i);
        }
    }
    return row;
}

constexpr MeaningsTableData BuildMeanings() {
    MeaningsTableData t{};
    int row = 0;
    for (const auto& p : kPlainRows) {
        t.rows[row].wType = p.type;
        t.rows[row].wSize = p.size;
        SetName(t.rows[row].szName, p.name, 0);
        ++row;
    }
    row = AddMeanings(t, row, kDocFields, false);
    row = AddMeanings(t, row, kPrtFields, false);
    row = AddMeanings(t, row, kRunFields, true);
    if (row != kMeaningsRows) throw "Meanings row count";
    return t;
}

template <size_t N>
constexpr DWORD SumSizes(const MeaningsTableData& t, int first, int count) {
    DWORD sum = 0;
    for (int i = first; i < first + count; ++i) sum += t.rows[i].wSize;
    return sum;
}

}  // namespace

// Evaluated at compile time, so the names are in place before any dynamic initialiser runs, and
// WinIniTable can hold pointers to them as constants.
constinit const MeaningsTableData MeaningsData = BuildMeanings();

namespace {
// The asserts need to read row values in a constant expression, which a const object of class type
// allows only if it is constexpr; hence this second copy.
constexpr MeaningsTableData kMeaningsCheck = BuildMeanings();
static_assert(SumSizes<0>(kMeaningsCheck, 0, kDevmodeRows) == kPublicDevmodeSize);
static_assert(SumSizes<0>(kMeaningsCheck, kDevmodeRows, kHeaderRows) == kDocSettingsOffset - kPublicDevmodeSize);
// The unaligned sizes fall two bytes short of the blocks (the padding after wRotation).
static_assert(SumSizes<0>(kMeaningsCheck, kFirstDocMeaning, kDocRows) ==
              kModelDevmodeSize - kDocSettingsOffset - 2);
static_assert(SumSizes<0>(kMeaningsCheck, kFirstPrtMeaning, kPrtRows) == kModelPrtStickySize);
static_assert(SumSizes<0>(kMeaningsCheck, kFirstRunMeaning, kRunRows) == kModelRunTimeSize);

// The meaning index runs in step with row but from its own start, because the two tables hold the
// areas in different orders.
template <size_t N>
constexpr int AddWinIni(WinIniTableData& t, int row, const FieldDesc (&fields)[N], DWORD flag, int meaning) {
    for (const auto& f : fields) {
        for (int i = 0; i < RowsOf(f); ++i, ++row, ++meaning) {
            t.rows[row].dwType = WiniType(f.kind) | flag;
            // Each further word of a text lies 4 bytes on: the third row of a field at offset 100
            // gets 108.
            t.rows[row].dwOffset = f.offset + 4 * DWORD(i);
            t.rows[row].pszName = MeaningsData.rows[meaning].szName;
        }
    }
    return row;
}

constexpr WinIniTableData BuildWinIni() {
    WinIniTableData t{};
    // Printer rows come first (0 to 31), then the document rows (32 to 602), the printer index at
    // 603 and the end mark at 604. Run-time fields are not listed.
    int row = AddWinIni(t, 0, kPrtFields, WINI_PRTSTICKY, kFirstPrtMeaning);
    row = AddWinIni(t, row, kDocFields, 0, kFirstDocMeaning);
    t.rows[row++] = {WINI_INT, kOffPrinterIndex, MeaningsData.rows[kPrinterIndexMeaning].szName};
    t.rows[row++] = {WINI_END, 0, nullptr};
    if (row != kWinIniRows) throw "WinIniTable row count";
    return t;
}

}  // namespace

constinit const WinIniTableData WinIniTableRows = BuildWinIni();

// Setting-id map.
namespace {

struct IdWord {
    INT id;
    WORD word;
};
constexpr int kIdCount = [] {
    int n = 0;
    for (const auto& f : kDocFields) n += f.id != 0;
    for (const auto& f : kPrtFields) n += f.id != 0;
    for (const auto& f : kRunFields) n += f.id != 0;
    return n;
}();
struct IdMap {
    IdWord rows[kIdCount];
};
// Each word is an area base plus the field's offset: a printer field at offset 8 gives 0x4008. The
// top two bits tell the area only while offsets stay below 0x4000.
constexpr IdMap BuildIdMap() {
    IdMap m{};
    int n = 0;
    for (const auto& f : kDocFields)
        if (f.id) m.rows[n++] = {f.id, WORD(0x8000 + f.offset)};
    for (const auto& f : kPrtFields)
        if (f.id) m.rows[n++] = {f.id, WORD(0x4000 + f.offset)};
    for (const auto& f : kRunFields)
        if (f.id) m.rows[n++] = {f.id, WORD(0xC000 + f.offset)};
    // Sorting puts equal ids side by side for the duplicate check and leaves the lowest and
    // highest id at the two ends, where kFirstId and kLastId read them.
    std::sort(m.rows, m.rows + n, [](const IdWord& a, const IdWord& b) { return a.id < b.id; });
    for (int i = 1; i < n; ++i)
        if (m.rows[i].id == m.rows[i - 1].id) throw "duplicate setting id";
    return m;
}
constexpr IdMap kIdMap = BuildIdMap();
static_assert(kIdCount == 60 + 20 + 37);

// The map as a table indexed by id from the lowest: the core asks it dozens of times a page.
constexpr INT kFirstId = kIdMap.rows[0].id, kLastId = kIdMap.rows[kIdCount - 1].id;
// One WORD for each id in the range, used or not, so an id far from the others makes the table
// larger.
struct IdTable {
    WORD words[kLastId - kFirstId + 1];
};
constexpr IdTable BuildIdTable() {
    IdTable t{};
    for (const IdWord& r : kIdMap.rows) t.words[r.id - kFirstId] = r.word;
    return t;
}
constexpr IdTable kIdTable = BuildIdTable();

}  // namespace

// Returns 0 for an id outside the range or in a gap. No mapped field yields 0, since each area
// base is non-zero.
UINT WINAPI ModelGetOffsetUICB(INT id) {
    return id >= kFirstId && id <= kLastId ? kIdTable.words[id - kFirstId] : 0;
}

// Default blocks.
namespace {

constexpr DriverDevmode BuildDocStickyInitial() {
    // The empty braces zero the members or apply their own initialisers. The document settings are
    // not assigned below, so their defaults come from the struct.
    DriverDevmode d{};
    DEVMODEW& dm = d.dm;
    for (auto& c : dm.dmDeviceName) c = 0;
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmDriverVersion = kDriverVersion;
    dm.dmSize = WORD(kPublicDevmodeSize);
    // dmSize plus dmDriverExtra must span the whole devmode, as Windows finds the driver's part by
    // adding them; here the sum is kModelDevmodeSize.
    dm.dmDriverExtra = WORD(kModelDevmodeSize - kPublicDevmodeSize);
    // Paper length and width are not flagged, so their zeros do not count as a chosen size.
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | DM_COPIES | DM_DEFAULTSOURCE |
                  DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_YRESOLUTION | DM_TTOPTION | DM_COLLATE;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmPaperSize = 0;             // chosen by the locale when the defaults are built
    dm.dmPaperLength = 0;
    dm.dmPaperWidth = 0;
    dm.dmScale = 100;
    dm.dmCopies = 1;
    dm.dmDefaultSource = DMBIN_AUTO;
    dm.dmPrintQuality = 600;
    dm.dmColor = DMCOLOR_MONOCHROME;
    dm.dmDuplex = DMDUP_SIMPLEX;
    dm.dmYResolution = 600;
    dm.dmTTOption = DMTT_BITMAP;
    dm.dmCollate = DMCOLLATE_FALSE;
    for (auto& c : dm.dmFormName) c = 0;
    dm.dmLogPixels = 0;
    dm.dmBitsPerPel = dm.dmPelsWidth = dm.dmPelsHeight = 0;
    dm.dmDisplayFlags = 0;
    dm.dmDisplayFrequency = dm.dmICMMethod = dm.dmICMIntent = dm.dmMediaType = dm.dmDitherType = 0;
    dm.dmReserved1 = dm.dmReserved2 = dm.dmPanningWidth = dm.dmPanningHeight = 0;

    DevmodePrivateHeader& h = d.hdr;
    h.iVersion = 1;
    const char16_t port[] = u"LPT1:";
    // std::size counts the terminator too, so six characters are copied.
    for (size_t i = 0; i < std::size(port); ++i) h.szPortName[i] = port[i];
    h.iPrinterIndex = 0;
    // This is the devmode including its driver part, not the kPublicDevmodeSize stored in dmSize.
    h.iPublicDevmodeSize = kModelDevmodeSize;
    h.iPrivateDevmodeSize = kModelUICBSize;
    h.iCompleteDevmodeSize = kModelUICBSize;
    h.iNumberOfAddOns = 1;
    h.iOffsetPS = kModelDevmodeSize;
    h.iOffsetSS = kModelRunTimeOffset;
    return d;
}

}  // namespace

const DriverDevmode DocStickyInitial = BuildDocStickyInitial();
// Takes its values from PrtSettings' own member initialisers, with zero for members that have
// none.
constinit const PrtSettings PrtStickyInitial{};
