// Generated hostile DEVMODEs through validation and merge: every result is a valid driver
// DEVMODE, and (under the sanitizers) nothing is read or written out of bounds.
#include <algorithm>
#include <cstring>
#include <random>
#include <gtest/gtest.h>
#include "mcb_fixture.h"

namespace {

// The row holding kTableEnd ends the map and is not compared, so kTableEnd itself is never found.
bool InMap(const ValueMapRow* map, LONG v) {
    for (; map->lDevmode != kTableEnd; ++map)
        if (map->lDevmode == v) return true;
    return false;
}
// n is the capacity of the array, so the search can't run past a name that fills it completely.
bool Terminated(const WCHAR* s, size_t n) { return std::find(s, s + n, WCHAR(0)) != s + n; }

// What every DEVMODE the driver hands on must satisfy.
void ExpectValid(MCB* m, const BYTE* b, const std::string& where) {
    SCOPED_TRACE(where);
    const DriverDevmode* d = reinterpret_cast<const DriverDevmode*>(b);
    const ModelData& r = *m->pModelData;
    // An ASSERT leaves only this function. The private fields read below mean nothing if the block
    // isn't recognised as the driver's, and RunHostile notices the failure through HasFailure.
    ASSERT_TRUE(IsOurDevmode(m, b));
    EXPECT_EQ(d->dm.dmSpecVersion, 0x401);
    EXPECT_EQ(d->dm.dmDriverVersion, 0x0C0A);
    EXPECT_EQ(d->hdr.iVersion, 1u);
    EXPECT_EQ(d->hdr.iPrinterIndex, m->iModelIndex);
    EXPECT_EQ(std::u16string(d->hdr.szDeviceName), std::u16string(m->pwszModelName));
    EXPECT_EQ(d->hdr.iPublicDevmodeSize, m->dwDevmodeSize);
    EXPECT_EQ(d->hdr.iPrivateDevmodeSize, m->dwUICBSize);
    EXPECT_EQ(d->hdr.iOffsetPS, m->dwDevmodeSize);
    EXPECT_EQ(d->hdr.iOffsetSS, m->dwRunTimeOffset);
    EXPECT_TRUE(Terminated(d->dm.dmDeviceName, 32));
    EXPECT_TRUE(Terminated(d->dm.dmFormName, 32));
    EXPECT_TRUE(Terminated(d->hdr.szPortName, 120));
    EXPECT_TRUE(Terminated(d->doc.szMacro, 260));
    EXPECT_TRUE(Terminated(d->doc.szFileName, 260));

    // Each public value must be one the model's own map lists, not merely a legal DEVMODE
    // constant.
    EXPECT_TRUE(InMap(r.pOrientationMap, d->dm.dmOrientation)) << d->dm.dmOrientation;
    EXPECT_TRUE(InMap(r.pColourMap, d->dm.dmColor)) << d->dm.dmColor;
    EXPECT_TRUE(InMap(r.pDuplexMap, d->dm.dmDuplex)) << d->dm.dmDuplex;
    EXPECT_TRUE(InMap(r.pTrueTypeMap, d->dm.dmTTOption)) << d->dm.dmTTOption;
    EXPECT_TRUE(InMap(r.pResolutionMap, d->dm.dmYResolution)) << d->dm.dmYResolution;
    EXPECT_TRUE(InMap(r.pCollateMap, d->dm.dmCollate)) << d->dm.dmCollate;
    // With DM_YRESOLUTION set, the two resolution fields must agree, so a reader of either one
    // gets the same answer.
    if (d->dm.dmFields & DM_YRESOLUTION) {
        EXPECT_EQ(d->dm.dmPrintQuality, d->dm.dmYResolution);
    }
    EXPECT_GE(d->dm.dmCopies, 1);
    EXPECT_LE(d->dm.dmCopies, 999);
    EXPECT_GT(d->dm.dmScale, 0);
    EXPECT_TRUE(d->dm.dmFields & DM_DUPLEX);
    EXPECT_FALSE(d->dm.dmFields & DM_COLLATE);
    // The tray must be one of the model's bins; the map helper doesn't fit here because bins are a
    // counted array.
    bool tray = false;
    for (DWORD i = 0; i < r.nBins; ++i) tray |= r.pBins[i].dmBin == d->dm.dmDefaultSource;
    EXPECT_TRUE(tray) << d->dm.dmDefaultSource;

    // These two are ASSERTs because the index is used on pPapers in the next check.
    ASSERT_GE(d->doc.iPaperSize, 0);
    ASSERT_LT(d->doc.iPaperSize, INT(r.nPapers));
    EXPECT_EQ(r.pPapers[d->doc.iPaperSize].dmPaper, d->dm.dmPaperSize);
    // A custom size is held twice: privately within the model's limits, and publicly in tenths of
    // a millimetre, so 1000 to 2970 means 100 to 297 mm wide and 1480 to 4320 means 148 to 432 mm
    // long.
    if (d->dm.dmPaperSize == DMPAPER_USER) {
        EXPECT_GE(d->doc.iPaperWidth, r.lMinCustomWidth);
        EXPECT_LE(d->doc.iPaperWidth, r.lMaxCustomWidth);
        EXPECT_GE(d->doc.iPaperHeight, r.lMinCustomLength);
        EXPECT_LE(d->doc.iPaperHeight, r.lMaxCustomLength);
        EXPECT_GE(d->dm.dmPaperWidth, 1000);
        EXPECT_LE(d->dm.dmPaperWidth, 2970);
        EXPECT_GE(d->dm.dmPaperLength, 1480);
        EXPECT_LE(d->dm.dmPaperLength, 4320);
    }
    // Private 0 must go with portrait and nothing else, so 1 and 2 are both left for landscape.
    EXPECT_EQ(d->doc.iOrientation == 0, d->dm.dmOrientation == DMORIENT_PORTRAIT);
    EXPECT_GE(d->doc.iOrientation, 0);
    EXPECT_LE(d->doc.iOrientation, 2);
    EXPECT_GE(d->doc.iPaperSource, 0);
    EXPECT_LT(d->doc.iPaperSource, INT(r.nBins));
    EXPECT_EQ(d->doc.iCopies, d->dm.dmCopies);
    EXPECT_GE(d->doc.iResolution, 0);
    EXPECT_LE(d->doc.iResolution, 2);
    EXPECT_GE(d->doc.iDuplex, 0);
    EXPECT_LE(d->doc.iDuplex, 2);
    EXPECT_GE(d->doc.iTTOption, 0);
    EXPECT_LE(d->doc.iTTOption, 2);
    EXPECT_GE(d->doc.iColour, 1);
    EXPECT_LE(d->doc.iColour, 2);
    EXPECT_GE(d->doc.iCollate, 0);
    EXPECT_LE(d->doc.iCollate, 1);
}

// Source of the spoiled input. All draws come from one seeded engine, so a failing case number can
// be reached again with the same seed. Adding, removing or reordering a draw changes each case
// after it.
class Hostile {
public:
    explicit Hostile(uint32_t seed) : rng_(seed) {}
    // Gives 0 to n - 1. n must be at least 1, since n - 1 would wrap round for 0.
    uint32_t U(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }
    bool Chance(int percent) { return int(U(100)) < percent; }
    // Mixes four kinds of number: small ones from -1 to 10 that are often nearly valid indexes, a
    // range a little wider than a signed 16-bit field, any 32-bit value, and a list of edge
    // values. The last draw, U(12), must match the length of that list.
    INT Value() {
        switch (U(4)) {
            case 0: return INT(U(12)) - 1;
            case 1: return INT(U(70000)) - 35000;
            case 2: return INT(rng_());
            default: return std::vector<INT>{0, 1, 2, 7, 256, 257, 0x4000, 0x8000, 0xFFFF, -1, INT_MIN, INT_MAX}[U(12)];
        }
    }
    void Bytes(BYTE* p, size_t n) {
        for (size_t i = 0; i < n; ++i) p[i] = BYTE(rng_());
    }
    // A write that doesn't fit whole is dropped, so the same list of offsets serves for short
    // inputs: in a 100-byte block, nothing is written at offset 102. A width of 2 stores the low
    // half of v.
    void Put(BYTE* b, size_t size, size_t off, INT v, size_t width = 4) {
        if (off + width <= size) std::memcpy(b + off, &v, width);
    }

    // Spoils a copy of a driver DEVMODE: public fields, private header words and values,
    // unterminated names, random runs of bytes.
    void Spoil(BYTE* b, size_t size, const MCB* m) {
        // The generated input may be shorter than the public part, and then the random fill ends
        // with the buffer.
        DWORD publicEnd = std::min<size_t>(size, 220);
        if (Chance(20)) Bytes(b, publicEnd);
        for (int i = 0, n = int(U(12)); i < n; ++i)
            Put(b, size, 76 + 2 * U(12), Value(), 2);                    // dmOrientation .. dmCollate
        if (Chance(30)) Put(b, size, 72, INT(rng_()));                   // dmFields
        // Fills all 32 characters, leaving no terminator, so code that trusts the name to end
        // would read on into the next field.
        if (Chance(20)) for (int i = 0; i < 32; ++i) Put(b, size, 2 * i, 0x41, 2);       // dmDeviceName
        if (Chance(20)) for (int i = 0; i < 32; ++i) Put(b, size, 102 + 2 * i, 0x42, 2); // dmFormName
        if (Chance(10)) Put(b, size, 102, INT(0x00340041));              // "A4" without DM_FORMNAME
        if (Chance(20)) Put(b, size, 88, 0, 2);                          // dmScale 0
        for (DWORD off : {220u, 528u, 532u, 536u, 540u, 544u, 548u, 552u})
            if (Chance(15)) Put(b, size, off, Value());
        if (Chance(15)) for (int i = 0; i < 32; ++i) Put(b, size, 224 + 2 * i, 0x43, 2);   // private name
        if (Chance(15)) for (int i = 0; i < 120; ++i) Put(b, size, 288 + 2 * i, 0x44, 2);  // port text
        for (int i = 0, n = int(U(24)); i < n; ++i)                      // private values
            Put(b, size, 556 + 4 * U(24), Value());
        for (WORD sw : {sw_doc::iJFOption, sw_doc::iPosterType, sw_doc::iPosterOverlap, sw_doc::iMedia,
                        sw_doc::iCovTray, sw_doc::iFrontCover, sw_doc::iMultiPaperInd, sw_doc::fRotatedLandscape})
            if (Chance(10)) Put(b, size, UICBOffsetBytes(sw), Value());
        if (Chance(10)) Put(b, size, m->dwDevmodeSize + 1256, Value());  // iPF
        if (Chance(10)) for (int i = 0; i < 260; ++i) Put(b, size, 708 + 2 * i, 0x45, 2);  // szMacro
        // The run is cut at the end of the block: with size 6856 and a start of 6800, at most 56
        // bytes are filled.
        if (Chance(10)) {
            size_t at = U(uint32_t(size)), n = std::min<size_t>(U(600), size - at);
            Bytes(b + at, n);
        }
    }
    std::mt19937 rng_;
};

// Each round makes two checks: a spoiled settings block through validation, then a spoiled input
// of varying size merged into a current DEVMODE. One MCB serves all rounds.
void RunHostile(ModelSide side, uint32_t seed, int count) {
    ModelFixture f(side);
    MCB* m = f.mcb();
    const std::vector<BYTE> defaults = f.Defaults();
    const WORD extra = WORD(m->dwDevmodeSize - 220);
    Hostile h(seed);
    for (int i = 0; i < count; ++i) {
        const std::string where = "case " + std::to_string(i);
        // Validation of a settings block of the MCB's size.
        std::vector<BYTE> v = defaults;
        h.Spoil(v.data(), v.size(), m);
        ModelValidateEnvironment(m, v.data());
        ExpectValid(m, v.data(), "validate " + where);

        // Merge of an input of any size into a current DEVMODE.
        WORD dmSize = std::vector<WORD>{220, 220, 220, 100, 0, 68, 156, 219, 221, 300, WORD(h.U(400))}[h.U(11)];
        WORD dmExtra = std::vector<WORD>{extra, extra, WORD(extra + 120), WORD(extra - 1), WORD(extra + 1), 0,
                                         WORD(h.U(9000)), 0xFFFF}[h.U(8)];
        // The buffer is exactly as long as the two sizes claim, so a read past them leaves the
        // allocation and the sanitizer reports it. The floor of 72 keeps dmSize and dmDriverExtra,
        // at offsets 68 and 70, inside the buffer even when both are 0.
        size_t qSize = std::max<size_t>(72, size_t(dmSize) + dmExtra);
        std::vector<BYTE> q(qSize);
        std::memcpy(q.data(), defaults.data(), std::min(qSize, defaults.size()));
        if (qSize > defaults.size()) h.Bytes(q.data() + defaults.size(), qSize - defaults.size());
        h.Spoil(q.data(), q.size(), m);
        DEVMODEW* qd = reinterpret_cast<DEVMODEW*>(q.data());
        // Set after Spoil, which may have overwritten them; the two lengths have to describe the
        // real buffer.
        qd->dmSize = dmSize;
        qd->dmDriverExtra = dmExtra;
        if (h.Chance(30)) qd->dmSpecVersion = h.Chance(50) ? 0x30A : WORD(h.U(0x10000));
        if (h.Chance(20)) qd->dmDriverVersion = WORD(h.U(0x10000));
        // The copy at 64 brings back dmSize and dmDriverExtra as well as the versions, so the
        // input then claims the full default lengths. That is why the buffer must hold at least
        // dwDevmodeSize bytes.
        if (h.Chance(35) && qSize >= m->dwDevmodeSize) {
            // The driver's own header with spoiled contents: the private part is taken.
            std::memcpy(q.data() + 64, defaults.data() + 64, 8);
            std::memcpy(q.data() + 220, defaults.data() + 220, 4);
            std::memcpy(q.data() + 528, defaults.data() + 528, 4);
            std::memcpy(q.data() + 536, defaults.data() + 536, 4);
        }
        // The merge target starts mostly good, but it is sometimes spoiled or wholly random, and
        // the merged result must be valid even then.
        std::vector<BYTE> r = defaults;
        if (h.Chance(15)) h.Spoil(r.data(), r.size(), m);
        if (h.Chance(5)) h.Bytes(r.data(), r.size());
        ModelMergeEnvironment(m, r.data(), q.data());
        ExpectValid(m, r.data(), "merge " + where);
        // Stops at the first bad round, so one fault doesn't bury its own report under thousands
        // of others.
        if (::testing::Test::HasFailure()) return;
    }
}

// The seeds are fixed, so each run tries the same cases.
TEST(HostileDevmodes, InterfaceSide) { RunHostile(MODEL_SIDE_UI, 1234, 2500); }
TEST(HostileDevmodes, GraphicsSide) { RunHostile(MODEL_SIDE_GRAPHICS, 99, 1000); }

}  // namespace
