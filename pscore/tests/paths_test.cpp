// Drawing through pagewriter's entry table: the path writer, strokes, fills, the graphics-state
// cache, clipping, hatches and patterns; exact texts and every job through Ghostscript.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>

#include "dsc.h"
#include "ghostscript.h"
#include "drawing_fixture.h"
#include "job_fixture.h"
#include "modeldata/uicb.h"
#include "test_support.h"
#include "win/gdi_testing.h"

using jobtest::Host;

namespace {


// The low byte of a MIX is the foreground ROP2 and the next byte the background one. 0x0D is
// R2_COPYPEN, so with this value both parts replace what is on the page.
constexpr MIX kCopy = 0x0D0D;
constexpr MIX kTransparent = 0x0B0D;  // background R2_NOP

using testsupport::Count;

// POINTFIX coordinates are 28.4 fixed point, so a whole device unit is 16: P(10, 20) holds {160,
// 320}.
POINTFIX P(LONG x, LONG y) { return POINTFIX{x * 16, y * 16}; }

// A path of figures in whole device units: a figure is a list of points, closed when asked.
struct Path {
    // The Path owns this object and deletes it in its destructor. The number passed to
    // WinLayerPathAdd picks the kind of record: 0 starts a figure, 1 adds lines, 2 adds Beziers, 3
    // closes the figure, and 4 adds a raw record whose flags the caller supplies.
    PATHOBJ* po = WinLayerPathCreate();
    ~Path() { EngDeletePath(po); }
    Path& Move(LONG x, LONG y) {
        POINTFIX p = P(x, y);
        WinLayerPathAdd(po, 0, &p, 1);
        return *this;
    }
    Path& Line(LONG x, LONG y) {
        POINTFIX p = P(x, y);
        WinLayerPathAdd(po, 1, &p, 1);
        return *this;
    }
    Path& Close() {
        WinLayerPathAdd(po, 3, nullptr, 0);
        return *this;
    }
    // Counter-clockwise from the top right, as the engine writes a rectangle.
    static Path Box(LONG l, LONG t, LONG r, LONG b) {
        // Box(10, 20, 110, 70) starts at (110, 20), runs through (10, 20) and (10, 70) to (110,
        // 70), and closes. The tests expect such a figure back as the single operator "100 50 10
        // 20 B": width, height, left, top.
        Path p;
        p.Move(r, t).Line(l, t).Line(l, b).Line(r, b).Close();
        return p;
    }
    Path() = default;
    // Box returns its path by value, so ownership has to move with it. Clearing the source keeps
    // two destructors from deleting the same path object. Declaring this constructor also takes
    // away copying.
    Path(Path&& o) noexcept : po(o.po) { o.po = nullptr; }
};

// Pairs the rectangles of a clip region with the bounds of the drawing it is applied to. The tests
// vary the two against each other to get a clip that holds the drawing or one that cuts it. The
// object owns co, so it is built in place and not copied.
struct Clip {
    CLIPOBJ* co;
    Clip(std::vector<RECTL> rects, RECTL draw) : co(WinLayerClipCreate(rects.data(), ULONG(rects.size()), &draw)) {}
    ~Clip() { WinLayerClipDelete(co); }
};

// Owns a brush object of one of two kinds. A solid brush takes a colour with red in the low byte,
// so 0x0000FF is red and 0xFF0000 is blue.
struct Brush {
    BRUSHOBJ* bo;
    explicit Brush(ULONG solid) : bo(WinLayerBrushCreate(solid, 0, nullptr, 0, nullptr, nullptr, nullptr)) {}
    // 0xFFFFFFFF in the solid colour marks a brush that has to be realized through the callback.
    // The tests pass an HS_ style without a pattern for hatches, and 12 together with a surface
    // for patterns. For hatches, palette entry 0 is the background and entry 1 the lines.
    Brush(ULONG hatch, std::vector<ULONG> palette, const SURFOBJ* pattern, PFN_WinLayerRealizeBrush realize,
          SURFOBJ* target)
        : bo(WinLayerBrushCreate(0xFFFFFFFF, hatch, palette.data(), ULONG(palette.size()), pattern, realize,
                                 target)) {}
    ~Brush() { WinLayerBrushDelete(bo); }
};

// Without LA_GEOMETRIC the width is the integer member of the union, so elWidth.l is set here and
// not elWidth.e. The tests expect this pen as "1 sl".
LINEATTRS Cosmetic() {
    LINEATTRS la{};
    la.elWidth.l = 1;
    return la;
}

// A test opens a page, draws on so through the function table, and calls Finish to get the page's
// text. ExpectPrints comes after Finish, because it reads the completed job.
class Drawing : public jobtest::DrawingPageTest {
protected:

    // A device (colour when asked) with a page open; draw() then runs on its surface.
    void Open(bool colour = false, short resolution = 0, const std::function<void(DocSettings&)>& edit = nullptr) {
        OpenPage(u"Drawing", [&](DriverDevmode& d) {
            if (edit)
                edit(d.doc);
            if (resolution) {
                d.dm.dmYResolution = d.dm.dmPrintQuality = resolution;
                d.dm.dmFields |= DM_YRESOLUTION | DM_PRINTQUALITY;
                // The private setting is an index beside the public dpi value: 200 / 200 - 1 = 0,
                // 400 gives 1 and 600 gives 2. Both are set together so that the two halves of the
                // devmode agree.
                d.doc.iResolution = resolution / 200 - 1;  // the model's 200, 400 and 600 dpi
            }
            if (colour) {
                d.dm.dmColor = DMCOLOR_COLOR;
                d.dm.dmFields |= DM_COLOR;
                d.doc.iColourModel = 1;
            }
        });
    }
    // Ends the page and document; the PostScript written since the page opened (and the whole job).
    std::string Finish() { return FinishPage(); }
    // The job went through Ghostscript without an error.
    void ExpectPrints(const std::string& name) {
        std::string why;
        EXPECT_EQ(jobtest::GsPageCount(job, name + ".ps", &why), 1) << why;
        auto problems = dsctest::Problems(job);
        EXPECT_TRUE(problems.empty()) << dsctest::Describe(problems);
    }

    PFN_DrvStrokePath Stroke() { return host.table()->pfnStrokePath; }
    PFN_DrvFillPath Fill() { return host.table()->pfnFillPath; }
    PFN_DrvStrokeAndFillPath StrokeFill() { return host.table()->pfnStrokeAndFillPath; }
    PFN_DrvPaint Paint() { return host.table()->pfnPaint; }
    PFN_DrvRealizeBrush Realize() { return host.table()->pfnRealizeBrush; }

};

TEST_F(Drawing, SlotsAreFilled) {
    const CoreFuncTable* t = host.table();
    // The entries have different function pointer types, so they are cast to one common pointer
    // type to share the loop.
    for (const void* slot : {reinterpret_cast<const void*>(t->pfnRealizeBrush), reinterpret_cast<const void*>(t->pfnPaint),
                             reinterpret_cast<const void*>(t->pfnStrokePath), reinterpret_cast<const void*>(t->pfnFillPath),
                             reinterpret_cast<const void*>(t->pfnStrokeAndFillPath)})
        EXPECT_NE(slot, nullptr);
}

TEST_F(Drawing, ClosedRectangleIsOneBox) {
    Open();
    Brush black(0);
    Path box = Path::Box(10, 20, 110, 70);
    EXPECT_TRUE(Fill()(&so, box.po, nullptr, black.bo, nullptr, kCopy, FP_WINDINGMODE));
    Path tri;
    tri.Move(10, 10).Line(50, 10).Line(30, 40).Close();
    EXPECT_TRUE(Fill()(&so, tri.po, nullptr, black.bo, nullptr, kCopy, FP_ALTERNATEMODE));
    // The winding fill ends in "f" and the alternate one in "e". The box collapses to one "B",
    // while the triangle keeps its separate points. No colour operator appears before the black
    // fills, which pins that the page starts with black as the current colour.
    EXPECT_EQ(Finish(), "n\n100 50 10 20 B\ncp\nf\nn\n10 10 M\n50 10 L\n30 40 L\ncp\ne\n");
    ExpectPrints("box");
}

TEST_F(Drawing, BeziersAndMalformedBezierRecords) {
    Open();
    Brush black(0);
    LINEATTRS la = Cosmetic();
    Path curve;
    POINTFIX c[3] = {P(20, 0), P(40, 20), P(40, 40)};
    curve.Move(0, 0);
    WinLayerPathAdd(curve.po, 2, c, 3);
    EXPECT_TRUE(Stroke()(&so, curve.po, nullptr, nullptr, black.bo, nullptr, &la, kCopy));
    // A record starting its subpath with a start point and four more points is not whole curves.
    Path bad;
    POINTFIX pts[5] = {P(0, 0), P(1, 1), P(2, 2), P(3, 3), P(4, 4)};
    // The count argument carries two values here: the PD_ flags in the high 16 bits and the 5
    // points in the low 16. After the start point, 4 points remain, and a Bezier needs 3 for each
    // curve, so the record cannot be split evenly.
    WinLayerPathAdd(bad.po, 4, pts, ((PD_BEGINSUBPATH | PD_BEZIERS) << 16) | 5);
    // Cleared first, so that the code read after the call must have been set by that call and not
    // left over from an earlier one.
    SetLastError(0);
    EXPECT_FALSE(Stroke()(&so, bad.po, nullptr, nullptr, black.bo, nullptr, &la, kCopy));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(Fill()(&so, bad.po, nullptr, black.bo, nullptr, kCopy, FP_WINDINGMODE));
    std::string drawn = Finish();
    // Only the good curve is compared: its start point becomes "M" and its three control points
    // one "c". The text is searched and not matched whole, so this check says nothing about what
    // the two refused calls wrote.
    EXPECT_NE(drawn.find("n\n0 0 M\n20 0 40 20 40 40 c\ns\n"), std::string::npos) << drawn;
    ExpectPrints("bezier");
}

TEST_F(Drawing, LongPolylineIsStrokedEvery1500Points) {
    Open();
    Brush black(0);
    LINEATTRS la = Cosmetic();
    Path line;
    line.Move(0, 0);
    // The remainder makes x run from 0 to 499 again and again while y climbs to 300. Neighbouring
    // points therefore differ, and no segment has zero length.
    for (int i = 1; i < 3001; ++i)
        line.Line(i % 500, i / 10);
    EXPECT_TRUE(Stroke()(&so, line.po, nullptr, nullptr, black.bo, nullptr, &la, kCopy));
    std::string drawn = Finish();
    // With 3000 segments and a break after 1500 points, two strokes end inside the line and one at
    // its end. The sequence "a", "s", "M" marks the two inner breaks, where the line is picked up
    // again. The next check counts these two and the final stroke, 3 in all.
    EXPECT_EQ(Count(drawn, "a\ns\nM\n"), 2u);
    EXPECT_EQ(Count(drawn, "\ns\n"), 3u);
    EXPECT_EQ(Count(drawn, " L\n"), 3000u);
    ExpectPrints("long");
}

TEST_F(Drawing, SamePenWritesItsAttributesOnce) {
    Open();
    Brush black(0);
    FLOAT_LONG dash[2];
    // For a geometric pen the style lengths are floats and reach the output as they are, "[6 2.5
    // ]". Cosmetic styles use the integer member of the same union and are scaled by the
    // resolution.
    dash[0].e = 6.0f;
    dash[1].e = 2.5f;
    LINEATTRS la{};
    la.fl = LA_GEOMETRIC;
    la.iJoin = JOIN_ROUND;
    la.iEndCap = ENDCAP_SQUARE;
    la.elWidth.e = 3.5f;
    la.eMiterLimit = 4.0f;
    la.cstyle = 2;
    la.pstyle = dash;
    Path a, b;
    a.Move(10, 10).Line(100, 10);
    b.Move(10, 30).Line(100, 30);
    EXPECT_TRUE(Stroke()(&so, a.po, nullptr, nullptr, black.bo, nullptr, &la, kCopy));
    EXPECT_TRUE(Stroke()(&so, b.po, nullptr, nullptr, black.bo, nullptr, &la, kCopy));
    std::string drawn = Finish();
    // Comparing the position with 0 requires the attributes to be the first thing drawn, in this
    // order, before the path. JOIN_ROUND becomes 1 and ENDCAP_SQUARE becomes 2, the PostScript
    // codes.
    EXPECT_EQ(drawn.find("1 j\n2 setlinecap\n4 setmiterlimit\n3.5 sl\n[6 2.5 ]0 sd\n"), 0u) << drawn;
    for (const char* op : {" j\n", " setlinecap\n", " setmiterlimit\n", " sl\n", " sd\n"})
        EXPECT_EQ(Count(drawn, op), 1u) << op;
    ExpectPrints("pen");
}

// The line state an interpreter holds while it reads the drawing: "gs"/"gr" stack it, and
// every line-attribute operator must change it.  Returns the state at each "s" (stroke).
struct LineState {
    double join = 0, cap = 0, miter = 10, width = 0;
    std::vector<double> dash;
    double offset = 0;
    bool operator==(const LineState&) const = default;
};
std::string Describe(const LineState& s) {
    std::ostringstream o;
    o << s.join << " j " << s.cap << " cap " << s.miter << " miter " << s.width << " sl [";
    for (double d : s.dash)
        o << d << " ";
    o << "]" << s.offset;
    return o.str();
}
// A small reader for the few operators that touch the line state. It collects numbers until an
// operator arrives, applies that operator to the top of the state stack, and copies the top at
// each "s". Operators that change nothing go to redundant, which the caller must supply.
std::vector<LineState> ReadLineState(const std::string& ps, std::vector<std::string>* redundant) {
    std::string spaced;
    // The writer sets brackets tight against numbers, as in "[6 2.5 ]0 sd". Padding them with
    // spaces lets the stream split the text into "[", "6", "2.5", "]", "0" and "sd".
    for (char c : ps) {
        if (c == '[' || c == ']')
            spaced += std::string(" ") + c + " ";
        else
            spaced += c;
    }
    std::istringstream in(spaced);
    std::vector<LineState> stack(1), strokes;
    std::vector<double> numbers;
    std::vector<double> array;
    bool inArray = false, haveArray = false;
    std::string token;
    auto set = [&](double& item, double value, const std::string& op) {
        if (item == value)
            redundant->push_back(op + " " + std::to_string(value));
        item = value;
    };
    while (in >> token) {
        char* end = nullptr;
        double v = strtod(token.c_str(), &end);
        // A token is a number only when strtod used it up to its last character and used at least
        // one. Inside brackets it belongs to the dash array, otherwise to the operands of the next
        // operator.
        if (end && *end == 0 && end != token.c_str()) {
            (inArray ? array : numbers).push_back(v);
            continue;
        }
        // Taken again for each token, because "gs" and "gr" change which entry is on top, and the
        // push may move the whole vector and leave an older reference dangling.
        LineState& g = stack.back();
        if (token == "[") {
            inArray = true;
            array.clear();
        } else if (token == "]") {
            inArray = false;
            haveArray = true;
        } else if (token == "j" && !numbers.empty()) {
            set(g.join, numbers.back(), token);
        } else if (token == "setlinecap" && !numbers.empty()) {
            set(g.cap, numbers.back(), token);
        } else if (token == "setmiterlimit" && !numbers.empty()) {
            set(g.miter, numbers.back(), token);
        } else if (token == "sl" && !numbers.empty()) {
            set(g.width, numbers.back(), token);
        } else if (token == "sd" && haveArray && !numbers.empty()) {
            // The dash array and its offset are set by one operator, so it counts as redundant
            // only if both are unchanged.
            if (g.dash == array && g.offset == numbers.back())
                redundant->push_back("sd");
            g.dash = array;
            g.offset = numbers.back();
        } else if (token == "gs") {
            stack.push_back(g);
        } else if (token == "gr" && stack.size() > 1) {
            stack.pop_back();
        } else if (token == "s") {
            strokes.push_back(g);
        }
        // Other tokens use up the operands, known or not, so that numbers meant for "M" or "L" do
        // not reach a later "j" or "sl". Brackets are exempt: clearing at "]" would drop haveArray
        // before the "0 sd" that follows it.
        if (token != "[" && token != "]") {
            numbers.clear();
            haveArray = false;
        }
    }
    return strokes;
}

// A job that switches between pens of every kind, with fills, hatches and clipped strokes in
// between, writes each line attribute only when it changes, and every stroke gets its pen.
TEST_F(Drawing, PenSwitchesWriteOnlyWhatChanges) {
    Open();
    FLOAT_LONG dash[2], dot[2], dashDot[4], cosmeticDash[2], cosmeticDot[2];
    dash[0].e = 6.0f, dash[1].e = 2.5f;
    dot[0].e = 1.0f, dot[1].e = 1.0f;
    dashDot[0].e = 4.0f, dashDot[1].e = 1.0f, dashDot[2].e = 1.0f, dashDot[3].e = 1.0f;
    cosmeticDash[0].l = 3, cosmeticDash[1].l = 1;
    cosmeticDot[0].l = 1, cosmeticDot[1].l = 1;
    auto geometric = [](ULONG join, ULONG cap, float width, float miter, FLOAT_LONG* style, ULONG count) {
        LINEATTRS la{};
        la.fl = LA_GEOMETRIC;
        la.iJoin = join;
        la.iEndCap = cap;
        la.elWidth.e = width;
        la.eMiterLimit = miter;
        la.pstyle = style;
        la.cstyle = count;
        return la;
    };
    auto cosmetic = [](LONG width, FLONG fl, FLOAT_LONG* style, ULONG count) {
        LINEATTRS la{};
        la.fl = fl;
        la.elWidth.l = width;
        la.pstyle = style;
        la.cstyle = count;
        // The engine leaves other join and cap values in cosmetic pens: they must not matter.
        la.iJoin = JOIN_BEVEL;
        la.iEndCap = ENDCAP_ROUND;
        return la;
    };
    const LINEATTRS pens[] = {
        geometric(JOIN_ROUND, ENDCAP_SQUARE, 3.5f, 4.0f, dash, 2),
        geometric(JOIN_MITER, ENDCAP_BUTT, 1.0f, 10.0f, nullptr, 0),
        geometric(JOIN_BEVEL, ENDCAP_ROUND, 2.0f, 0.5f, dot, 2),
        geometric(JOIN_ROUND, ENDCAP_ROUND, 8.0f, 10.0f, dashDot, 4),
        geometric(JOIN_ROUND, ENDCAP_ROUND, 1.0f, 10.0f, nullptr, 0),
        cosmetic(1, 0, nullptr, 0),
        cosmetic(1, LA_STYLED, cosmeticDash, 2),
        cosmetic(1, LA_STYLED, cosmeticDot, 2),
        cosmetic(1, LA_ALTERNATE, nullptr, 0),
        cosmetic(2, 0, nullptr, 0),
    };
    // The length of one cosmetic style unit in device units. At 600 dpi it is 24, so a style entry
    // of 3 becomes a dash of 72.
    const LONG unit = Dev()->iResolution / 25;
    // Works out the state a stroke must see from the pen and the state before it. A cosmetic pen
    // changes only width and dash, so join, cap and miter limit carry over from the last geometric
    // pen.
    auto expected = [&](const LINEATTRS& la, const LineState& before) {
        LineState e = before;
        if (la.fl & LA_GEOMETRIC) {
            e.join = la.iJoin == JOIN_ROUND ? 1 : la.iJoin == JOIN_BEVEL ? 2 : 0;
            e.cap = la.iEndCap == ENDCAP_ROUND ? 1 : la.iEndCap == ENDCAP_SQUARE ? 2 : 0;
            // PostScript refuses a miter limit below 1, so the smaller values a pen may hold are
            // raised. The third pen, with 0.5, must come out as 1.
            e.miter = std::max(1.0f, la.eMiterLimit);
            e.width = la.elWidth.e;
            e.dash.clear();
            for (ULONG i = 0; i < la.cstyle; ++i)
                e.dash.push_back(la.pstyle[i].e);
        } else {
            e.width = la.elWidth.l;
            e.dash.clear();
            // An alternate pen is a dash of one device unit and, unlike the styled pens, is not
            // multiplied by unit.
            if (la.fl & LA_ALTERNATE)
                e.dash.push_back(1);
            else
                for (ULONG i = 0; i < la.cstyle; ++i)
                    e.dash.push_back(la.pstyle[i].l * unit);
        }
        e.offset = 0;
        return e;
    };
    Brush black(0), grey(0x808080);
    // A hatch sets its own line width inside "gs" and "gr". Mixing such fills between the strokes
    // shows whether the cached width returns to the pen's value afterwards.
    Brush hatch(HS_DIAGCROSS, {0xFFFFFF, 0x000000}, nullptr, Realize(), &so);
    Path line, box = Path::Box(20, 20, 200, 120);
    line.Move(10, 10).Line(300, 10);
    // The region ends at 150 while the box reaches x = 200, so the clip really cuts the drawing
    // and a state has to be pushed.
    Clip cuts({{0, 0, 150, 150}}, {0, 0, 1000, 1000});
    std::vector<LineState> want;
    LineState state;
    unsigned k = 7;
    for (int i = 0; i < 120; ++i) {
        // A fixed seed with unsigned wraparound gives the same sequence in each run. The first
        // step yields 3429651764: shifted right by 16 it is 52332, which picks pen 2 of 10; by 8,
        // the remainder by 5 is 2, so no clip; by 4, the remainder by 4 is 3, so no fill follows.
        k = k * 1103515245u + 12345u;
        const LINEATTRS& pen = pens[(k >> 16) % (sizeof pens / sizeof pens[0])];
        // A clipped stroke sets its pen, then draws inside "gs"/"gr".
        bool clipped = (k >> 8) % 5 == 0;
        EXPECT_TRUE(Stroke()(&so, clipped ? box.po : line.po, clipped ? cuts.co : nullptr, nullptr, black.bo, nullptr,
                             const_cast<LINEATTRS*>(&pen), kCopy));
        state = expected(pen, state);
        // One expected state is stored per stroke call, to be matched with the "s" operators in
        // order. The state is carried forward even for clipped strokes, since their pen is set
        // before the "gs".
        want.push_back(state);
        switch ((k >> 4) % 4) {
        case 0:
            EXPECT_TRUE(Fill()(&so, box.po, nullptr, grey.bo, nullptr, kCopy, FP_WINDINGMODE));
            break;
        case 1:
            EXPECT_TRUE(Fill()(&so, box.po, cuts.co, hatch.bo, nullptr, kTransparent, FP_ALTERNATEMODE));
            break;
        default:
            break;
        }
    }
    std::string drawn = Finish();
    std::vector<std::string> redundant;
    std::vector<LineState> got = ReadLineState(drawn, &redundant);
    // The message is built only when the expectation fails, so redundant[0] is not read from an
    // empty vector.
    EXPECT_TRUE(redundant.empty()) << redundant.size() << " redundant, first " << redundant[0];
    // The counts must agree before the loop indexes both vectors, hence an assertion that ends the
    // test.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(got[i] == want[i]) << "stroke " << i << ": " << Describe(got[i]) << ", want " << Describe(want[i]);
    ExpectPrints("penswitches");
}

TEST_F(Drawing, CosmeticStylesScaleWithTheResolution) {
    Open();
    Brush black(0);
    FLOAT_LONG style[2];
    style[0].l = 3;
    style[1].l = 1;
    LINEATTRS la = Cosmetic();
    la.fl = LA_STYLED;
    la.cstyle = 2;
    la.pstyle = style;
    Path a;
    a.Move(10, 10).Line(100, 10);
    EXPECT_TRUE(Stroke()(&so, a.po, nullptr, nullptr, black.bo, nullptr, &la, kCopy));
    // The style array and its count stay set on purpose: with LA_ALTERNATE the output is expected
    // to be "[1] 0 sd" whatever they hold.
    la.fl = LA_ALTERNATE;
    EXPECT_TRUE(Stroke()(&so, a.po, nullptr, nullptr, black.bo, nullptr, &la, kCopy));
    std::string drawn = Finish();
    LONG unit = Dev()->iResolution / 25;
    // At 600 dpi the unit is 24 and the style 3, 1 becomes "[72 24 ]0 sd".
    std::string expected = "[" + std::to_string(3 * unit) + " " + std::to_string(unit) + " ]0 sd\n";
    EXPECT_NE(drawn.find(expected), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("[1] 0 sd\n"), std::string::npos) << drawn;
    ExpectPrints("styles");
}

TEST_F(Drawing, ColoursOnAColourDevice) {
    Open(true);
    LINEATTRS la = Cosmetic();
    Path a;
    a.Move(10, 10).Line(100, 10);
    // Green comes twice in a row, so its "r" must appear once. The other colours have equal
    // components and are expected as "g" even on a colour device: 0x80 is 128, and 128 / 256 gives
    // "0.5 g".
    for (ULONG colour : {0x00FF00u, 0x00FF00u, 0x808080u, 0x000000u, 0xFFFFFFu}) {
        Brush b(colour);
        EXPECT_TRUE(Stroke()(&so, a.po, nullptr, nullptr, b.bo, nullptr, &la, kCopy));
    }
    // A brush that is not solid strokes in mid grey.
    Brush hatch(HS_CROSS, {0xFFFFFF, 0}, nullptr, Realize(), &so);
    EXPECT_TRUE(Stroke()(&so, a.po, nullptr, nullptr, hatch.bo, nullptr, &la, kCopy));
    std::string drawn = Finish();
    EXPECT_EQ(Count(drawn, "0 1 0 r\n"), 1u) << drawn;
    EXPECT_NE(drawn.find("0.5 g\n"), std::string::npos);
    EXPECT_NE(drawn.find("0 g\n"), std::string::npos);
    EXPECT_NE(drawn.find("1 g\n"), std::string::npos);
    // 127 / 256 is 0.496 to three places. It differs from the 0.5 of the solid 0x808080 stroke
    // above, so this check cannot be met by that one.
    EXPECT_NE(drawn.find("0.496 g\n"), std::string::npos);
    ExpectPrints("colour");
}

TEST_F(Drawing, GreyDeviceWeighsTheComponents) {
    Open(false);
    LINEATTRS la = Cosmetic();
    Path a;
    a.Move(10, 10).Line(100, 10);
    Brush green(0x00FF00);
    EXPECT_TRUE(Stroke()(&so, a.po, nullptr, nullptr, green.bo, nullptr, &la, kCopy));
    std::string drawn = Finish();
    // (256 x 151) >> 8 = 151, written as 151/256.
    EXPECT_NE(drawn.find("0.59 g\n"), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find(" r\n"), std::string::npos);
}

TEST_F(Drawing, ClipsPushAStateOnlyWhenTheyCut) {
    Open(true);
    LINEATTRS la = Cosmetic();
    Brush red(0x0000FF), blue(0xFF0000);
    Path a;
    a.Move(10, 10).Line(100, 10);
    // The clip holds the drawing: no state pushed.
    Clip holds({{0, 0, 500, 500}}, {10, 10, 101, 11});
    EXPECT_TRUE(Stroke()(&so, a.po, holds.co, nullptr, red.bo, nullptr, &la, kCopy));
    // A clip that cuts it: the colour, then "gs" with the box clip around the path.
    Clip cuts({{0, 0, 50, 50}}, {10, 10, 101, 11});
    EXPECT_TRUE(Stroke()(&so, a.po, cuts.co, nullptr, blue.bo, nullptr, &la, kCopy));
    // Two rectangles: their outline with "eoclip".
    Clip two({{0, 0, 40, 40}, {60, 0, 90, 40}}, {10, 10, 101, 11});
    EXPECT_TRUE(Stroke()(&so, a.po, two.co, nullptr, blue.bo, nullptr, &la, kCopy));
    std::string drawn = Finish();
    // The right and bottom bounds are exclusive. The drawing covers x 10 to 101, y 10 to 11; cut
    // at 50, it leaves "40 1 10 10". With two rectangles it leaves 10 to 40 and 60 to 90, each 30
    // wide. Blue is written before "gs", so it outlives "gr" and the third stroke writes no
    // colour.
    EXPECT_EQ(drawn,
              "1 sl\n1 0 0 r\nn\n10 10 M\n100 10 L\ns\n"
              "0 0 1 r\ngs\nn\n40 1 10 10 CB\nn\n10 10 M\n100 10 L\ns\ngr\n"
              "gs\nn\n30 1 10 10 B\ncp\n30 1 60 10 B\ncp\neoclip\nn\n10 10 M\n100 10 L\ns\ngr\n");
    ExpectPrints("clips");
}

TEST_F(Drawing, NoOpMixesPaintNothing) {
    Open();
    Brush black(0);
    LINEATTRS la = Cosmetic();
    Path box = Path::Box(10, 20, 110, 70);
    // 0x0B is R2_NOP in both halves of the mix. The calls still report success. The fill writes
    // its path without painting it and the stroke writes nothing, which is why the expected text
    // holds a single box.
    EXPECT_TRUE(Fill()(&so, box.po, nullptr, black.bo, nullptr, 0x0B0B, FP_WINDINGMODE));
    EXPECT_TRUE(Stroke()(&so, box.po, nullptr, nullptr, black.bo, nullptr, &la, 0x0B0B));
    std::string drawn = Finish();
    EXPECT_EQ(drawn, "n\n100 50 10 20 B\ncp\n");
}

TEST_F(Drawing, CacheFollowsGsaveAndGrestore) {
    Open(true);
    LINEATTRS la = Cosmetic();
    Brush red(0x0000FF), blue(0xFF0000);
    Path box = Path::Box(10, 20, 110, 70);
    // The fill colour is set inside "gs"; "gr" brings the stroke colour back.
    EXPECT_TRUE(StrokeFill()(&so, box.po, nullptr, nullptr, red.bo, &la, blue.bo, nullptr, kCopy, FP_ALTERNATEMODE));
    EXPECT_TRUE(Stroke()(&so, box.po, nullptr, nullptr, red.bo, nullptr, &la, kCopy));
    EXPECT_TRUE(Fill()(&so, box.po, nullptr, blue.bo, nullptr, kCopy, FP_ALTERNATEMODE));
    std::string drawn = Finish();
    // The first call sets red outside and blue inside "gs", so after "gr" red is current again.
    // The second call must therefore write no colour, while the last must write blue once more. A
    // cache that ignored "gr" would get both wrong.
    EXPECT_EQ(drawn,
              "1 sl\n1 0 0 r\nn\n100 50 10 20 B\ncp\ngs\n0 0 1 r\ne\ngr\ns\n"
              "n\n100 50 10 20 B\ncp\ns\n"
              "n\n100 50 10 20 B\ncp\n0 0 1 r\ne\n");
    ExpectPrints("strokefill");
}

TEST_F(Drawing, PaintFillsTheClipRegion) {
    Open();
    Brush black(0);
    Clip region({{10, 10, 20, 30}, {40, 10, 50, 30}}, {0, 0, 100, 100});
    EXPECT_TRUE(Paint()(&so, region.co, black.bo, nullptr, kCopy));
    // A region without rectangles is a valid request that paints nothing, so it succeeds and adds
    // no text. A missing clip object is an error, since the region is the shape to be painted.
    Clip empty({}, {0, 0, 100, 100});
    EXPECT_TRUE(Paint()(&so, empty.co, black.bo, nullptr, kCopy));
    EXPECT_FALSE(Paint()(&so, nullptr, black.bo, nullptr, kCopy));
    std::string drawn = Finish();
    EXPECT_EQ(drawn, "n\n10 20 10 10 B\ncp\n10 20 40 10 B\ncp\ne\n");
    ExpectPrints("paint");
}

TEST_F(Drawing, HatchesAreStrokedInsideTheShape) {
    Open();
    Path box = Path::Box(13, 17, 300, 200);
    struct Case {
        ULONG style;
        std::vector<std::string> ops;
    } cases[] = {{HS_HORIZONTAL, {"htxh "}}, {HS_VERTICAL, {"htxv "}},       {HS_FDIAGONAL, {"htxfd "}},
                 {HS_BDIAGONAL, {"htxbd "}}, {HS_CROSS, {"htxh ", "htxv "}}, {HS_DIAGCROSS, {"htxbd ", "htxfd "}}};
    // Brush deletes its object in the destructor and has no move constructor. Held by value,
    // brushes would be copied when the vector grows and the same object deleted more than once, so
    // the vector holds pointers.
    std::vector<std::unique_ptr<Brush>> brushes;
    for (const Case& c : cases) {
        brushes.push_back(std::make_unique<Brush>(c.style, std::vector<ULONG>{0xFFFFFF, 0x000000}, nullptr,
                                                  Realize(), &so));
        EXPECT_TRUE(Fill()(&so, box.po, nullptr, brushes.back()->bo, nullptr, kTransparent, FP_WINDINGMODE));
    }
    // An opaque background is filled first, inside its own state.
    Brush opaque(HS_CROSS, {0x00FFFF, 0x000000}, nullptr, Realize(), &so);
    EXPECT_TRUE(Fill()(&so, box.po, nullptr, opaque.bo, nullptr, kCopy, FP_ALTERNATEMODE));
    std::string drawn = Finish();
    LONG u = Dev()->iResolution / 15;
    EXPECT_EQ(Count(drawn, "WinNT_Hatch_Patterns"), 1u);
    // The bounds start on the grid through the brush origin and span whole steps.
    LONG left = 13 - 13 % u, top = 17 - 17 % u;
    // At 600 dpi u is 40, so left and top become 0. The box's exclusive right edge 301 is rounded
    // up to 8 steps, or 320, and the bottom edge 201 to 6 steps, or 240. The expected text is then
    // "40 320 0 0 6 htxh".
    LONG w = (301 - left + u - 1) / u * u, h = (201 - top + u - 1) / u * u;
    EXPECT_NE(drawn.find("gs\nclip n 0.574 sl\n" + std::to_string(u) + " " + std::to_string(w) + " " +
                         std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(h / u) +
                         " htxh gr\n"),
              std::string::npos)
        << drawn;
    // Walks through the output in drawing order. The search resumes at the last match and not
    // behind it; this works because no two neighbouring operators in the list are the same.
    size_t at = 0;
    for (const Case& c : cases) {
        for (const std::string& op : c.ops) {
            size_t found = drawn.find(op, at);
            ASSERT_NE(found, std::string::npos) << op;
            at = found;
        }
    }
    // One from the horizontal style, one from the cross, and one from the opaque cross. The
    // forward diagonal count of 2 comes from its own style and the diagonal cross.
    EXPECT_EQ(Count(drawn, " htxh "), 3u);
    EXPECT_EQ(Count(drawn, " htxfd "), 2u);
    // The background is yellow, which this grey device turns into the light grey 0.891. It is
    // painted in a state of its own, so the grey is gone by the time the lines are drawn. The
    // alternate fill mode shows in "e" and "eoclip".
    EXPECT_NE(drawn.find("gs\n0.891 g\ne\ngr\ngs\neoclip n "), std::string::npos) << drawn;
    EXPECT_EQ(Count(drawn, "gs\n"), Count(drawn, "gr\n"));
    ExpectPrints("hatch");
}

// An 8 x 8 one-bit pattern of a single column (pixel 5 set), bottom-up.
SURFOBJ OneBitPattern(std::vector<BYTE>& bits) {
    // Rows of a bitmap are padded to 4 bytes, so 8 one-bit pixels take 4 bytes although one would
    // hold them. The leftmost pixel is the high bit, and 0x80 >> 5 = 0x04 is pixel 5.
    bits.assign(8 * 4, 0);
    for (int y = 0; y < 8; ++y)
        bits[y * 4] = 0x04;
    SURFOBJ s{};
    s.sizlBitmap = {8, 8};
    s.iBitmapFormat = BMF_1BPP;
    // The surface only points at the caller's vector, which has to outlive the surface and the
    // brushes made from it.
    s.pvBits = bits.data();
    s.cjBits = ULONG(bits.size());
    return s;
}

SURFOBJ RgbPattern(std::vector<BYTE>& bits, int colours) {
    // 4 x 2 pixels, 32 bits each, top-down; colours 1, 2 or 3 distinct values.
    const ULONG values[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    bits.assign(4 * 4 * 2, 0);
    for (int i = 0; i < 8; ++i) {
        // Two colours alternate as 0, 1, 0, 1 in both rows. Three run on across the row end: 0, 1,
        // 2, 0 and then 1, 2, 0, 1.
        ULONG v = values[(i % colours)];
        memcpy(&bits[i * 4], &v, 4);
    }
    SURFOBJ s{};
    s.sizlBitmap = {4, 2};
    s.iBitmapFormat = BMF_32BPP;
    s.fjBitmap = BMF_TOPDOWN;
    s.pvBits = bits.data();
    s.cjBits = ULONG(bits.size());
    return s;
}

TEST_F(Drawing, TwoColourPatternsUsePrf) {
    Open();
    Path box = Path::Box(10, 20, 110, 70);
    std::vector<BYTE> bits;
    SURFOBJ pattern = OneBitPattern(bits);
    Brush brush(12, {0x000000, 0xFFFFFF}, &pattern, Realize(), &so);
    // The brush origin shifts which pattern pixel meets the box's left edge: (10 - (-3)) % 8 = 5,
    // the one column that is set. The y shift does not show, as the 8 rows are equal.
    POINTL origin{-3, 0};
    EXPECT_TRUE(Fill()(&so, box.po, nullptr, brush.bo, &origin, kCopy, FP_WINDINGMODE));
    EXPECT_TRUE(Fill()(&so, box.po, nullptr, brush.bo, &origin, kCopy, FP_WINDINGMODE));
    std::string drawn = Finish();
    // Pixel 5 moves to the start: rows of 0x80.
    EXPECT_NE(drawn.find("gs\nclip\n10 71 101 -51 [0 0 0 false] [1 1 1 false] 8 8 false <8080808080808080> prf\ngr\n"),
              std::string::npos)
        << drawn;
    // Two fills with the same pattern share one copy of the procedures.
    EXPECT_EQ(Count(drawn, "VKM_WinNT_Pattern 2.0"), 1u);
    ExpectPrints("prf");
}

// The hatch procedures survive "gr": fills inside clips (each its own "gs"/"gr") do not send
// them again.
TEST_F(Drawing, ThousandHatchedFillsCarryTheHatchProcsetOnce) {
    Open();
    std::vector<std::unique_ptr<Brush>> brushes;
    for (ULONG style : {HS_HORIZONTAL, HS_CROSS, HS_FDIAGONAL})
        brushes.push_back(std::make_unique<Brush>(style, std::vector<ULONG>{0xFFFFFF, 0x000000}, nullptr,
                                                  Realize(), &so));
    Clip cuts({{0, 0, 100, 900}}, {0, 0, 2000, 2000});   // narrower than every shape
    Clip two({{0, 0, 300, 900}, {500, 0, 900, 900}}, {0, 0, 2000, 2000});
    // The clip alternates by 2, the brush by 3 and the mix by 5. These have no common factor, so
    // each combination comes up within 30 rounds. The multipliers scatter the boxes, some of them
    // wholly outside their clip.
    for (int i = 0; i < 1000; ++i) {
        LONG x = (i * 37) % 700, y = (i * 53) % 700;
        Path box = Path::Box(x, y, x + 120, y + 90);
        // Every fill runs inside its clip's "gs"/"gr", the first one too.
        EXPECT_TRUE(Fill()(&so, box.po, i % 2 ? cuts.co : two.co, brushes[i % 3]->bo, nullptr,
                           i % 5 ? kTransparent : kCopy, FP_WINDINGMODE));
    }
    std::string drawn = Finish();
    EXPECT_EQ(Count(drawn, "%%BeginResource: procset WinNT_Hatch_Patterns"), 1u);
    // The forward diagonal brush is index 2, used for i = 2, 5, and so on up to 998, which makes
    // 333 fills. Boxes outside their clip still write their hatch, so they are part of this count.
    EXPECT_EQ(Count(drawn, " htxfd "), 333u);
    ExpectPrints("thousandhatches");
}

// The procsets a page needs go out once in it; where pages run in their own save level they go
// out again in the next page, and where they do not, once in the job.  The utilities and the
// image procedures are part of the document setup where pages are saved: once per job, and
// page tools still take every page on its own.
TEST_F(Drawing, ProcsetsOncePerSavedPageOrOncePerJob) {
    const char* const kPageProcsets[] = {"procset WinNT_Hatch_Patterns", "file VKM_WinNT_Pattern 2.0"};
    const char* const kSetupProcsets[] = {"file VKM_WinNT_Utils 2.0", "file VKM_WinNT_BW_Images 2.0"};
    for (bool pageSaves : {true, false}) {
        SCOPED_TRACE(pageSaves ? "pages saved and restored" : "no page save levels");
        Open(false, 0, [&](DocSettings& doc) {
            if (!pageSaves)
                doc.fPerPage = 0;   // with fDSC 1: pages without "PageSV save"
        });
        Brush hatch(HS_DIAGCROSS, {0xFFFFFF, 0x000000}, nullptr, Realize(), &so);
        std::vector<BYTE> bits;
        SURFOBJ cell = OneBitPattern(bits);
        Brush pattern(12, {0x000000, 0xFFFFFF}, &cell, Realize(), &so);
        // An 8 x 8 one-bit image, rows of alternating bits.
        std::vector<BYTE> pixels(8 * 4, 0xAA);
        SURFOBJ image{};
        image.sizlBitmap = {8, 8};
        image.iBitmapFormat = BMF_1BPP;
        image.iType = STYPE_BITMAP;
        image.pvBits = image.pvScan0 = pixels.data();
        image.cjBits = ULONG(pixels.size());
        image.lDelta = 4;
        PFN_DrvCopyBits copy = host.table()->pfnCopyBits;
        Clip cuts({{0, 0, 150, 150}}, {0, 0, 1000, 1000});
        for (int page = 0; page < 3; ++page) {
            // The first page is opened by Open and the last one ended by Finish, so the page
            // change is needed only between them.
            if (page) {
                ASSERT_TRUE(host.SendPage(pdev));
                ASSERT_TRUE(host.StartPage(pdev));
            }
            for (int i = 0; i < 3; ++i) {
                Path box = Path::Box(20 + 50 * i, 20, 200 + 50 * i, 120);
                EXPECT_TRUE(Fill()(&so, box.po, cuts.co, hatch.bo, nullptr, kTransparent, FP_WINDINGMODE));
                EXPECT_TRUE(Fill()(&so, box.po, cuts.co, pattern.bo, nullptr, kCopy, FP_WINDINGMODE));
                // This target starts at x = 300, beyond the clip's edge at 150. The call is here
                // for the image procedures it makes the driver send, not for visible ink.
                RECTL to{300, 300 + 40 * i, 308, 308 + 40 * i};
                POINTL from{0, 0};
                EXPECT_TRUE(copy(&so, &image, cuts.co, nullptr, &to, &from));
            }
        }
        Finish();
        std::vector<std::string> pages;
        // Cuts the job at its page comments. The colon in the search text keeps "%%Pages:" from
        // matching. The last piece runs to the end of the job, trailer included.
        for (size_t at = job.find("%%Page:"); at != std::string::npos;) {
            size_t next = job.find("%%Page:", at + 1);
            pages.push_back(job.substr(at, next == std::string::npos ? std::string::npos : next - at));
            at = next;
        }
        for (const char* procset : kPageProcsets) {
            std::string comment = std::string("%%BeginResource: ") + procset;
            if (pageSaves) {
                // Checked before the loop, since with no pages found the per-page checks would
                // pass without testing anything.
                ASSERT_EQ(pages.size(), 3u);
                for (const std::string& text : pages)
                    EXPECT_EQ(Count(text, comment), 1u) << procset;
            } else {
                EXPECT_EQ(Count(job, comment), 1u) << procset;
            }
        }
        const size_t setupStart = job.find("%%BeginSetup"), setupEnd = job.find("%%EndSetup");
        for (const char* procset : kSetupProcsets) {
            std::string comment = std::string("%%BeginResource: ") + procset;
            EXPECT_EQ(Count(job, comment), 1u) << procset;
            size_t at = job.find(comment);
            // With page save levels, what a page defines is lost at its restore, so shared
            // procedures must stand in the setup section. Without them a definition stays in force
            // after the page that sent it, and it has to appear behind the first page comment.
            if (pageSaves)
                EXPECT_TRUE(at > setupStart && at < setupEnd) << procset;
            else
                EXPECT_GT(at, job.find("%%Page:")) << procset;   // sent where first needed
        }
        std::string why;
        EXPECT_EQ(jobtest::GsPageCount(job, pageSaves ? "procsets-pages.ps" : "procsets-job.ps", &why), 3) << why;
        if (pageSaves) {
            auto problems = dsctest::Problems(job);
            EXPECT_TRUE(problems.empty()) << dsctest::Describe(problems);
            // Each page alone and the pages in another order, through psselect and Ghostscript.
            const std::string dir = testsupport::layer_root();
            testsupport::write_file(dir + "/procsets.ps", job);
            // Reordering works only if no page relies on a definition from another. Page 3 comes
            // first here, so a procset sent just once on page 1 would be missing and Ghostscript
            // would report an error.
            ASSERT_TRUE(dsctest::PsSelect({"-p3,1,2"}, dir + "/procsets.ps", dir + "/reordered.ps", &why)) << why;
            EXPECT_EQ(jobtest::GsPageCount(testsupport::read_file(dir + "/reordered.ps"), "reordered.ps", &why), 3)
                << why;
            for (const char* page : {"-p1", "-p2", "-p3"}) {
                ASSERT_TRUE(dsctest::PsSelect({page}, dir + "/procsets.ps", dir + "/alone.ps", &why)) << why;
                EXPECT_EQ(jobtest::GsPageCount(testsupport::read_file(dir + "/alone.ps"), "alone.ps", &why), 1)
                    << page << ": " << why;
            }
        }
        // The next round needs a device with other settings, so this one is closed first. Clearing
        // pdev keeps the closed handle from being used again.
        host.Disable(pdev);
        pdev = nullptr;
    }
}

TEST_F(Drawing, RgbPatternsByTheirColourCount) {
    Open();
    Path box = Path::Box(10, 20, 110, 70);
    std::vector<BYTE> two, three;
    SURFOBJ p2 = RgbPattern(two, 2), p3 = RgbPattern(three, 3);
    // The palettes are empty because 32-bit pixels carry their colours themselves. Two distinct
    // colours fit a one-bit mask and go out with "prf"; the third forces the full image and "pbf".
    Brush b2(12, {}, &p2, Realize(), &so), b3(12, {}, &p3, Realize(), &so);
    EXPECT_TRUE(Fill()(&so, box.po, nullptr, b2.bo, nullptr, kCopy, FP_ALTERNATEMODE));
    EXPECT_TRUE(Fill()(&so, box.po, nullptr, b3.bo, nullptr, kCopy, FP_ALTERNATEMODE));
    std::string drawn = Finish();
    EXPECT_EQ(Count(drawn, " prf\n"), 1u) << drawn;
    EXPECT_EQ(Count(drawn, "pbf\n"), 1u) << drawn;
    // Two colours: the second found first; the mask marks the first colour.
    EXPECT_NE(drawn.find("[0 1 0 false] [1 0 0 false] 4 2 false <A0A0> prf\n"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("<FF000000FF000000FFFF000000FF000000FFFF000000FF00>{colspABC setcolorspace\n"), std::string::npos);
    // The operands begin with left, top, right and bottom, the last two exclusive, so the box's
    // 110 and 70 become 111 and 71. The pattern's size of 4 by 2 follows.
    EXPECT_NE(drawn.find("10 20 111 71 4 2 true true pbf\n"), std::string::npos) << drawn;
    ExpectPrints("pbf");
}

// An 8 x 8 pattern whose rows 0, 1 and 2 (from the top) begin with 6, 4 and 2 black pixels (all
// others white), stored in the given format, bottom-up unless asked; palettes index 1 for black.
struct CornerPattern {
    // so.pvBits points into this vector, so the object has to stay alive and in place while a
    // brush uses its surface.
    std::vector<BYTE> bits;
    SURFOBJ so{};
    std::vector<ULONG> palette;
    CornerPattern(ULONG format, bool topDown) {
        // Indexed by the BMF_ format number, from BMF_1BPP = 1 to BMF_32BPP = 6; entry 0 is a
        // filler.
        static const int kBits[] = {0, 1, 4, 8, 16, 24, 32};
        const int bpp = kBits[format];
        // Rows are rounded up to whole 32-bit words: 8 pixels take 4 bytes at 1 bit each, and 24
        // bytes at 24 bits each.
        const size_t stride = (8 * bpp + 31) / 32 * 4;
        bits.assign(stride * 8, 0);
        for (int y = 0; y < 8; ++y) {
            // y counts from the top of the picture. In a bottom-up bitmap the top row is the last
            // one in memory, so y = 0 goes to row 7.
            BYTE* row = &bits[stride * size_t(topDown ? y : 7 - y)];
            for (int x = 0; x < 8; ++x) {
                // The three row widths differ (6, 4 and 2), so a flipped or shifted pattern cannot
                // pass for the right one.
                const bool black = y < 3 && x < 6 - 2 * y;
                if (bpp == 1)
                    row[x / 8] |= BYTE(black ? 0x80 >> (x % 8) : 0);
                else if (bpp == 4)
                    row[x / 2] |= BYTE(black ? (x % 2 ? 0x01 : 0x10) : 0);
                else if (bpp == 8)
                    row[x] = black ? 1 : 0;
                else
                    memset(row + x * (bpp / 8), black ? 0x00 : 0xFF, bpp / 8);
            }
        }
        // Indexed formats store 1 for black and 0 for white, the reverse of the direct formats,
        // where black is zero bytes. The third entry is used by no pixel.
        if (bpp <= 8)
            palette = {0xFFFFFF, 0x000000, 0x0000FF};
        so.sizlBitmap = {8, 8};
        so.iBitmapFormat = format;
        so.fjBitmap = topDown ? BMF_TOPDOWN : 0;
        so.pvBits = bits.data();
        so.cjBits = ULONG(bits.size());
    }
};

TEST_F(Drawing, PatternsPrintTheirTopRowFirstInEveryDepth) {
    struct Case {
        ULONG format;
        bool topDown;
    } cases[] = {{BMF_1BPP, false}, {BMF_1BPP, true},   {BMF_4BPP, false},  {BMF_4BPP, true},
                 {BMF_8BPP, false}, {BMF_8BPP, true},   {BMF_24BPP, false}, {BMF_24BPP, true},
                 {BMF_32BPP, true}, {BMF_32BPP, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << (c.topDown ? " top-down" : " bottom-up"));
        // The device and the rendering both run at 200 dpi, so one device unit is one rendered
        // pixel and rows can be counted directly.
        Open(false, 200);
        ASSERT_EQ(Dev()->iResolution, 200);
        CornerPattern pattern(c.format, c.topDown);
        Brush brush(12, pattern.palette, &pattern.so, Realize(), &so);
        Path box = Path::Box(80, 80, 240, 240);
        POINTL origin{0, 0};
        EXPECT_TRUE(Fill()(&so, box.po, nullptr, brush.bo, &origin, kCopy, FP_WINDINGMODE));
        // The imageable origin is kept in 1/256 points. Multiplying by 200 before dividing by 72
        // and 256 gives whole pixels without losing the fraction early.
        const LONG left = Dev()->geometryJob.xImageable * 200 / 72 / 256;
        const LONG top = Dev()->geometryJob.yImageable * 200 / 72 / 256;
        Finish();
        host.Disable(pdev);
        pdev = nullptr;
        gstest::GreyPage page;
        std::string why;
        ASSERT_TRUE(gstest::RenderGrey(testsupport::layer_root(), "corner", job, 200, &page, &why)) << why;
        // Ink of each rendered row across the box's 20 cells: every cell's rows of 6, 4 and 2
        // black pixels, in this order from the top.
        auto ink = [&](int y) {
            int sum = 0;
            for (int x = left + 80; x < left + 240; ++x)
                sum += page.at(x, y) < 128;
            return sum;
        };
        int widest = -1;
        // A full row of 6 black pixels in 20 cells gives 120 dark pixels, the next 80 and then 40;
        // 110 separates the widest from the others with some slack. Eight rows span a whole cell
        // height, so one of them must be the widest.
        for (int y = top + 100; y < top + 108 && widest < 0; ++y)
            if (ink(y) >= 110)
                widest = y;
        ASSERT_GE(widest, 0);
        // The row above belongs to the white part of the cell before. If the pattern were printed
        // upside down, the 4-pixel row would be here instead and give about 80.
        EXPECT_NEAR(ink(widest - 1), 0, 10);
        EXPECT_NEAR(ink(widest + 1), 80, 10);
        EXPECT_NEAR(ink(widest + 2), 40, 10);
        EXPECT_NEAR(ink(widest + 3), 0, 10);
    }
}

// The page sits at the imageable origin to the device pixel, not at the whole point below it.
TEST_F(Drawing, PageOriginKeepsItsFraction) {
    Open(false, 600);
    ASSERT_EQ(Dev()->iResolution, 600);
    const PSPageGeometry& g = Dev()->geometryJob;
    ASSERT_NE(g.xImageable & 0xFF, 0);   // A4's origin is not a whole number of points
    const double left = g.xImageable / 256.0 * 300 / 72, top = g.yImageable / 256.0 * 300 / 72;
    Brush black(0);
    Path box = Path::Box(0, 0, 600, 600);
    EXPECT_TRUE(Fill()(&so, box.po, nullptr, black.bo, nullptr, kCopy, FP_WINDINGMODE));
    Finish();
    gstest::GreyPage page;
    std::string why;
    ASSERT_TRUE(gstest::RenderGrey(testsupport::layer_root(), "origin", job, 300, &page, &why)) << why;
    int x = 0, y = 0;
    while (x < page.width && page.at(x, int(top) + 100) >= 128)
        ++x;
    while (y < page.height && page.at(int(left) + 100, y) >= 128)
        ++y;
    // A point is about 4.2 pixels at 300 dpi. A tolerance of one pixel can therefore tell an
    // origin with its fraction from one cut to whole points when the fraction is large enough.
    EXPECT_NEAR(x, left, 1.0);
    EXPECT_NEAR(y, top, 1.0);
}

TEST_F(Drawing, PatternSmoothingFormatsAndLineLengths) {
    // Smoothing follows fBitmapSmoothing for both kinds of pattern.
    for (BYTE smoothing : {0, 1}) {
        Open(false, 0, [&](DocSettings& d) { d.fBitmapSmoothing = smoothing; });
        CornerPattern mask(BMF_1BPP, false), grey(BMF_8BPP, false);
        grey.palette = {0xFFFFFF, 0x000000, 0x808080};
        Brush b1(12, mask.palette, &mask.so, Realize(), &so), b8(12, grey.palette, &grey.so, Realize(), &so);
        Path box = Path::Box(10, 20, 110, 70);
        EXPECT_TRUE(Fill()(&so, box.po, nullptr, b1.bo, nullptr, kCopy, FP_WINDINGMODE));
        EXPECT_TRUE(Fill()(&so, box.po, nullptr, b8.bo, nullptr, kCopy, FP_WINDINGMODE));
        std::string drawn = Finish();
        // The one-bit pattern carries smoothing as the flag after its size, the 8-bit one as the
        // Interpolate entry of its image, so each kind needs its own search text.
        EXPECT_NE(drawn.find(smoothing ? " 8 8 true <" : " 8 8 false <"), std::string::npos) << drawn;
        EXPECT_NE(drawn.find(smoothing ? "/Interpolate true " : "/Interpolate false "), std::string::npos) << drawn;
        host.Disable(pdev);
        pdev = nullptr;
    }
    // Wide and tall patterns: the job keeps every line within 255 bytes.
    Open(true);
    // The wide pattern has 600 bytes in a row and the tall one 300 rows of 4 bytes, far more hex
    // digits than fit on one line. This makes the writer break its data.
    std::vector<BYTE> wide(200 * 3 * 4), tall(4 * 300);
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = BYTE(i * 7);
    for (size_t i = 0; i < tall.size(); ++i)
        tall[i] = BYTE(i * 13);
    SURFOBJ w{}, t{};
    w.sizlBitmap = {200, 4};
    w.iBitmapFormat = BMF_24BPP;
    w.pvBits = wide.data();
    w.cjBits = ULONG(wide.size());
    t.sizlBitmap = {8, 300};
    t.iBitmapFormat = BMF_1BPP;
    t.pvBits = tall.data();
    t.cjBits = ULONG(tall.size());
    Brush bw(12, {}, &w, Realize(), &so), bt(12, {0, 0xFFFFFF}, &t, Realize(), &so);
    // An RLE pattern is realized and draws nothing.
    std::vector<BYTE> rle(64, 0);
    SURFOBJ r{};
    r.sizlBitmap = {8, 8};
    r.iBitmapFormat = BMF_8RLE;
    r.pvBits = rle.data();
    r.cjBits = ULONG(rle.size());
    Brush br(12, {0, 0xFFFFFF}, &r, Realize(), &so);
    Path box = Path::Box(10, 20, 410, 370);
    EXPECT_TRUE(Fill()(&so, box.po, nullptr, br.bo, nullptr, kCopy, FP_WINDINGMODE));
    std::string unknown = Finish().substr(0);
    EXPECT_EQ(unknown.find("prf"), std::string::npos) << unknown;
    EXPECT_EQ(unknown.find("pbf"), std::string::npos) << unknown;
    EXPECT_EQ(unknown.find("VKM_WinNT_Pattern"), std::string::npos) << unknown;
    host.Disable(pdev);
    pdev = nullptr;
    Open(true);
    Brush bw2(12, {}, &w, Realize(), &so), bt2(12, {0, 0xFFFFFF}, &t, Realize(), &so);
    EXPECT_TRUE(Fill()(&so, box.po, nullptr, bw2.bo, nullptr, kCopy, FP_WINDINGMODE));
    EXPECT_TRUE(Fill()(&so, box.po, nullptr, bt2.bo, nullptr, kCopy, FP_WINDINGMODE));
    std::string drawn = Finish();
    EXPECT_NE(drawn.find("pbf\n"), std::string::npos);
    EXPECT_NE(drawn.find("prf\n"), std::string::npos);
    size_t longest = 0;
    // Measures each line without its newline. A last line without one is taken to the end of the
    // job, and the step to eol + 1 then ends the loop.
    for (size_t at = 0, eol; at < job.size(); at = eol + 1) {
        eol = job.find('\n', at);
        if (eol == std::string::npos)
            eol = job.size();
        longest = std::max(longest, eol - at);
    }
    EXPECT_LE(longest, 255u);
    ExpectPrints("wide-patterns");
}

TEST_F(Drawing, BadInputIsRefusedWithoutOutput) {
    Open();
    Brush black(0);
    LINEATTRS la = Cosmetic();
    SetLastError(0);
    EXPECT_FALSE(Stroke()(&so, nullptr, nullptr, nullptr, black.bo, nullptr, &la, kCopy));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(Fill()(&so, nullptr, nullptr, black.bo, nullptr, kCopy, FP_WINDINGMODE));
    EXPECT_FALSE(StrokeFill()(&so, nullptr, nullptr, nullptr, black.bo, &la, black.bo, nullptr, kCopy, 0));
    Path box = Path::Box(10, 20, 110, 70);
    EXPECT_FALSE(Stroke()(&so, box.po, nullptr, nullptr, black.bo, nullptr, nullptr, kCopy));
    EXPECT_FALSE(Fill()(&so, box.po, nullptr, nullptr, nullptr, kCopy, FP_WINDINGMODE));
    // A zeroed surface that does not belong to the open device has to be refused just like a
    // missing one.
    SURFOBJ other{};
    EXPECT_FALSE(Fill()(&other, box.po, nullptr, black.bo, nullptr, kCopy, FP_WINDINGMODE));
    EXPECT_FALSE(Fill()(nullptr, box.po, nullptr, black.bo, nullptr, kCopy, FP_WINDINGMODE));
    // A zero-size pattern is not realized, so its fill fails.
    SURFOBJ empty{};
    empty.iBitmapFormat = BMF_1BPP;
    Brush zero(12, {0, 0xFFFFFF}, &empty, Realize(), &so);
    EXPECT_FALSE(Fill()(&so, box.po, nullptr, zero.bo, nullptr, kCopy, FP_WINDINGMODE));
    // The realize entry is also called directly without a brush object, so it must refuse this
    // input by itself and not rely on the fill.
    EXPECT_FALSE(Realize()(nullptr, &so, &empty, nullptr, nullptr, 12));
    std::string drawn = Finish();
    // Only the failing pattern fill wrote its path; no operator was painted.
    EXPECT_EQ(drawn.find(" f\n"), std::string::npos);
    // This text is also the end of "gs", so the check rules out a pushed graphics state as well as
    // a stroke.
    EXPECT_EQ(drawn.find("s\n"), std::string::npos) << drawn;
    ExpectPrints("bad");
}

TEST_F(Drawing, EmptyPathsAndDegenerateClips) {
    Open();
    Brush black(0);
    LINEATTRS la = Cosmetic();
    Path none;
    // A path without points is a valid drawing of nothing, so both calls succeed, unlike the null
    // path, which is an error.
    EXPECT_TRUE(Stroke()(&so, none.po, nullptr, nullptr, black.bo, nullptr, &la, kCopy));
    EXPECT_TRUE(Fill()(&so, none.po, nullptr, black.bo, nullptr, kCopy, FP_WINDINGMODE));
    Path box = Path::Box(10, 20, 110, 70);
    // A clip rectangle of no area clips everything away.
    Clip flat({{30, 30, 30, 30}}, {10, 20, 111, 71});
    // The complexity and bounds are set by hand so that the driver gets a plain rectangle clip
    // whose edges coincide, whatever the clip was created as.
    flat.co->iDComplexity = DC_RECT;
    flat.co->rclBounds = {30, 30, 30, 30};
    EXPECT_TRUE(Fill()(&so, box.po, flat.co, black.bo, nullptr, kCopy, FP_WINDINGMODE));
    Finish();
    ExpectPrints("degenerate");
}

TEST_F(Drawing, PenTransformsOfGeometricPens) {
    Open();
    Brush black(0);
    LINEATTRS la{};
    la.fl = LA_GEOMETRIC;
    la.iJoin = JOIN_MITER;
    la.iEndCap = ENDCAP_BUTT;
    la.elWidth.e = 2.0f;
    la.eMiterLimit = 10.0f;
    // The scale has no rotation or offset and is expected as "2 0.5 scale". The turn needs the
    // full matrix, its members written in order as "[0 1 -1 0 3 4] concat".
    XFORML scale{2.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f}, turn{0.0f, 1.0f, -1.0f, 0.0f, 3.0f, 4.0f};
    XFORMOBJ* identity = WinLayerXformCreate(nullptr);
    XFORMOBJ* scaled = WinLayerXformCreate(&scale);
    XFORMOBJ* turned = WinLayerXformCreate(&turn);
    Path a;
    a.Move(10, 10).Line(100, 10);
    EXPECT_TRUE(Stroke()(&so, a.po, nullptr, identity, black.bo, nullptr, &la, kCopy));
    EXPECT_TRUE(Stroke()(&so, a.po, nullptr, scaled, black.bo, nullptr, &la, kCopy));
    EXPECT_TRUE(Stroke()(&so, a.po, nullptr, turned, black.bo, nullptr, &la, kCopy));
    // A cosmetic pen ignores the transform.
    LINEATTRS thin = Cosmetic();
    EXPECT_TRUE(Stroke()(&so, a.po, nullptr, scaled, black.bo, nullptr, &thin, kCopy));
    WinLayerXformDelete(identity);
    WinLayerXformDelete(scaled);
    WinLayerXformDelete(turned);
    std::string drawn = Finish();
    // The transform stands after the path and before "s". PostScript fixes points when they are
    // added, so only the pen's shape changes. The matrix is put back with "SM" before the next
    // path, and the identity writes no transform.
    EXPECT_EQ(drawn,
              "2 sl\nn\n10 10 M\n100 10 L\ns\n"
              "n\n10 10 M\n100 10 L\nCM 2 0.5 scale\ns\nSM\n"
              "n\n10 10 M\n100 10 L\nCM [0 1 -1 0 3 4] concat\ns\nSM\n"
              "1 sl\nn\n10 10 M\n100 10 L\ns\n");
    ExpectPrints("pentransform");
}

TEST_F(Drawing, CollectedPathsAreWrittenButNotPainted) {
    Open();
    Brush black(0);
    LINEATTRS la = Cosmetic();
    PFN_DrvEscape escape = host.table()->pfnEscape;
    EXPECT_EQ(escape(&so, 4096, 0, nullptr, 0, nullptr), 1u);  // BEGIN_PATH
    Path a, b = Path::Box(10, 20, 110, 70);
    a.Move(10, 10).Line(100, 10);
    EXPECT_TRUE(Stroke()(&so, a.po, nullptr, nullptr, black.bo, nullptr, &la, kCopy));
    EXPECT_TRUE(Fill()(&so, b.po, nullptr, black.bo, nullptr, kCopy, FP_WINDINGMODE));
    // This region would cut the line at x = 50. While a path is being collected, the expected text
    // shows no "gs" and no clip operator for it, just the line's points.
    Clip cuts({{0, 0, 50, 50}}, {10, 10, 101, 11});
    EXPECT_TRUE(Stroke()(&so, a.po, cuts.co, nullptr, black.bo, nullptr, &la, kCopy));
    EXPECT_EQ(escape(&so, 4098, 0, nullptr, 0, nullptr), 0u);  // END_PATH
    USHORT clip = 2;
    EXPECT_EQ(escape(&so, 4097, sizeof clip, &clip, 0, nullptr), 1u);  // CLIP_TO_PATH
    EXPECT_TRUE(Fill()(&so, b.po, nullptr, black.bo, nullptr, kCopy, FP_WINDINGMODE));
    std::string drawn = Finish();
    // The three calls share a single "n", so their outlines join into one path, and pen and paint
    // operators are absent. After the clip is made from it, the last fill paints in the usual way
    // with "f".
    EXPECT_EQ(drawn,
              "n\n10 10 M\n100 10 L\n100 50 10 20 B\ncp\n10 10 M\n100 10 L\n"
              "clip\nn\n100 50 10 20 B\ncp\nf\n");
    ExpectPrints("collected");
}

TEST_F(Drawing, WatermarkOutlinesAndPatternColours) {
    Open(true);
    Brush red(0x0000FF);
    Path b = Path::Box(10, 20, 110, 70);
    // The two watermark settings are written straight into the device and reset after use, so each
    // fill sees just one of them.
    Dev()->esc.iWatermarkPenWidth = 3;
    EXPECT_TRUE(Fill()(&so, b.po, nullptr, red.bo, nullptr, kCopy, FP_WINDINGMODE));
    Dev()->esc.iWatermarkPenWidth = 0;
    Dev()->esc.fWatermarkTransparent = TRUE;
    EXPECT_TRUE(Fill()(&so, b.po, nullptr, red.bo, nullptr, kCopy, FP_WINDINGMODE));
    Dev()->esc.fWatermarkTransparent = FALSE;
    std::string drawn = Finish();
    // A pen width turns the fill into an outline, "3 slwmark s". The transparent setting keeps the
    // fill but passes the red components to "mypattern setcolor".
    EXPECT_EQ(drawn,
              "n\n100 50 10 20 B\ncp\n1 0 0 r\n3 slwmark s\n"
              "n\n100 50 10 20 B\ncp\n1 0 0 mypattern setcolor\nf\n");
}

TEST_F(Drawing, HatchSpacingByResolution) {
    // The model prints at 200, 400 and 600 dpi: steps of 13, 26 and 40 device units.
    struct Case {
        short dpi;
        const char* lines;
    } cases[] = {{600, "40 120 0 0 3 htxh "}, {400, "26 104 0 0 4 htxh "}, {200, "13 104 0 0 8 htxh "}};
    // The step is dpi / 15 in whole units, and the box's edge at 101 is rounded up to whole steps.
    // At 600 dpi this gives 3 steps of 40, or 120; at 400, 4 of 26, or 104; at 200, 8 of 13, also
    // 104.
    for (const Case& c : cases) {
        short dpi = c.dpi;
        SCOPED_TRACE(dpi);
        Open(false, dpi);
        if (Dev()->iResolution != dpi) {
            Finish();
            host.Disable(pdev);
            pdev = nullptr;
            // Records the failure and goes on, so that one missing resolution does not hide the
            // results of the others.
            ADD_FAILURE() << "no device at " << dpi << " dpi";
            continue;
        }
        Brush hatch(HS_HORIZONTAL, {0xFFFFFF, 0}, nullptr, Realize(), &so);
        Path b = Path::Box(0, 0, 100, 100);
        EXPECT_TRUE(Fill()(&so, b.po, nullptr, hatch.bo, nullptr, kTransparent, FP_WINDINGMODE));
        std::string drawn = Finish();
        EXPECT_NE(drawn.find(c.lines), std::string::npos)
            << drawn;
        host.Disable(pdev);
        pdev = nullptr;
    }
}

TEST_F(Drawing, AllColoursToBlackAndColourAdjustment) {
    Open(false, 0, [](DocSettings& d) { d.fAllColoursToBlack = 1; });
    LINEATTRS la = Cosmetic();
    Path a;
    a.Move(10, 10).Line(100, 10);
    Brush red(0x0000FF), white(0xFFFFFF);
    for (BRUSHOBJ* b : {red.bo, red.bo, white.bo})
        EXPECT_TRUE(Stroke()(&so, a.po, nullptr, nullptr, b, nullptr, &la, kCopy));
    std::string drawn = Finish();
    // With the setting on, red comes out as black, while white keeps "1 g" so that white areas are
    // not turned black.
    EXPECT_EQ(Count(drawn, "0 g\n"), 2u) << drawn;
    EXPECT_EQ(Count(drawn, "1 g\n"), 1u) << drawn;
    host.Disable(pdev);
    // Colour adjustment tables in use: black becomes 128.
    Open();
    static BYTE tables[3 * 256];
    // Three tables of 256 entries, one after another. Each starts at 128 and climbs to 255, where
    // it is held from entry 127 on. Black looks up entry 0, and 128 / 256 gives the "0.5 g"
    // expected below.
    for (int i = 0; i < 3 * 256; ++i)
        tables[i] = BYTE(std::min(255, 128 + i % 256));
    Dev()->dev.pTransfer = tables;
    Brush black(0);
    EXPECT_TRUE(Stroke()(&so, a.po, nullptr, nullptr, black.bo, nullptr, &la, kCopy));
    // The tables belong to this test and are lent to the device, so the pointer is taken back
    // before the job is finished.
    Dev()->dev.pTransfer = nullptr;
    drawn = Finish();
    EXPECT_NE(drawn.find("0.5 g\nn\n"), std::string::npos) << drawn;
    ExpectPrints("adjusted");
}

}  // namespace

namespace {


// Outside values at the ends of the 32-bit range, from the settings and from the engine's
// rectangles: every span and sum is computed wide (the sanitizer build aborts on a signed
// overflow) and the job still ends.
TEST_F(Drawing, OutsideValuesAtTheEndsOfTheRange) {
    // The minimum is computed because 2147483648 does not fit an INT and could not be written as a
    // negated literal of that type.
    constexpr INT kMax = 0x7FFFFFFF, kMin = -kMax - 1;
    struct Case {
        const char* what;
        std::function<void(DocSettings&)> edit;
    } cases[] = {
        {"levels in the driver", [](DocSettings& d) { d.iColourAtDriver = 1, d.iRedLevel = kMax, d.iBlueLevel = kMin; }},
        {"contrast in the driver", [](DocSettings& d) { d.iColourAtDriver = 1, d.iContrast = kMin; }},
        {"brightness in the driver", [](DocSettings& d) { d.iColourAtDriver = 1, d.iBright = kMax, d.iContrast = kMax; }},
        {"levels in the printer", [](DocSettings& d) { d.iRedLevel = kMax, d.iContrast = kMax, d.iBright = kMax; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(true, 0, c.edit);
        Brush black(0), hatch(HS_CROSS, {0xFFFFFF, 0}, nullptr, Realize(), &so);
        PFN_DrvBitBlt bitblt = host.table()->pfnBitBlt;
        // The width of this rectangle is 2^32 - 1, which does not fit a signed 32-bit value.
        // Subtracting its edges, or adding one to the right edge, in 32 bits would overflow.
        RECTL all{kMin, kMin, kMax, kMax};
        Clip everything({all}, all);
        // Complexity and bounds are set by hand so that the extreme rectangle reaches the driver
        // unchanged as a plain rectangle clip.
        everything.co->iDComplexity = DC_RECT;
        everything.co->rclBounds = all;
        // The raster operations copy the brush, paint black and leave the destination alone. Each
        // runs once with a solid brush and no clip, and once with a hatch and the extreme clip.
        for (ROP4 rop : {ROP4(0xF0F0), ROP4(0x0000), ROP4(0xAAAA)}) {
            EXPECT_TRUE(bitblt(&so, nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, black.bo, nullptr, rop));
            EXPECT_TRUE(bitblt(&so, nullptr, nullptr, everything.co, nullptr, &all, nullptr, nullptr, hatch.bo,
                               nullptr, rop));
        }
        Path box = Path::Box(10, 20, 110, 70);
        EXPECT_TRUE(Fill()(&so, box.po, everything.co, hatch.bo, nullptr, kCopy, FP_WINDINGMODE));
        Finish();
        host.Disable(pdev);
        pdev = nullptr;
    }
}

}  // namespace
