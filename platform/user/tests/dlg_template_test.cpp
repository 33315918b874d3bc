// The dialog-template reader: both forms, and malformed templates failing without reading
// past their bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dlg_template.h"

namespace {

using Bytes = dlgtpl::Writer;

// A DLGTEMPLATEEX with a font, an edit with creation data and a static with an icon ordinal.
Bytes ex_template(uint16_t version = 1, uint16_t count = 2) {
    Bytes t;
    t.w16(version);
    t.w16(0xFFFF);
    t.w32(77);          // help id
    t.w32(0);           // ex style
    t.w32(0x80C800C0);  // style with DS_SETFONT
    t.w16(count);
    t.w16(0); t.w16(0); t.w16(200); t.w16(72);
    t.w16(0);  // no menu
    t.w16(0);  // default class
    t.sz(u"Caption");
    t.w16(9);
    t.w16(700);
    t.b.push_back(1);
    t.b.push_back(0x80);
    t.sz(u"MS UI Gothic");
    t.align4();
    t.w32(5); t.w32(0); t.w32(0x50810080);
    t.w16(10); t.w16(20); t.w16(30); t.w16(12);
    t.w32(1502);
    t.w16(0xFFFF); t.w16(0x81);
    t.sz(u"");
    t.w16(3);
    t.b.push_back(1); t.b.push_back(2); t.b.push_back(3);
    t.align4();
    t.w32(0); t.w32(0); t.w32(0x50000003);
    t.w16(1); t.w16(2); t.w16(3); t.w16(4);
    t.w32(1503);
    t.sz(u"Static");
    t.w16(0xFFFF); t.w16(300);
    t.w16(0);
    return t;
}

}  // namespace

TEST(DialogTemplate, ExtendedFormWithFontCreationDataAndOrdinals) {
    Bytes t = ex_template();
    dlgtpl::Template d;
    std::string why;
    ASSERT_TRUE(dlgtpl::parse_template(t.b.data(), t.b.size(), d, &why)) << why;
    EXPECT_TRUE(d.extended);
    EXPECT_EQ(d.help_id, 77u);
    EXPECT_EQ(d.caption, u"Caption");
    EXPECT_EQ(d.point_size, 9);
    EXPECT_EQ(d.weight, 700);
    EXPECT_EQ(d.italic, 1);
    EXPECT_EQ(d.charset, 0x80);
    EXPECT_EQ(d.face, u"MS UI Gothic");
    ASSERT_EQ(d.items.size(), 2u);
    EXPECT_EQ(d.items[0].id, 1502u);
    EXPECT_EQ(dlgtpl::class_name(d.items[0].cls), u"EDIT");
    EXPECT_EQ(d.items[0].extra, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(d.items[0].help_id, 5u);
    EXPECT_EQ(dlgtpl::class_name(d.items[1].cls), u"Static");
    EXPECT_TRUE(d.items[1].text.is_ordinal);
    EXPECT_EQ(d.items[1].text.ordinal, 300);
    EXPECT_EQ(dlgtpl::class_name(dlgtpl::SzOrOrd{true, 0x99, u""}), u"#153");
}

TEST(DialogTemplate, MalformedTemplatesFail) {
    dlgtpl::Template d;
    Bytes t = ex_template();
    // Every cut inside the data fails.
    for (size_t cut = 0; cut < t.b.size(); ++cut) {
        std::vector<uint8_t> part(t.b.begin(), t.b.begin() + long(cut));
        EXPECT_FALSE(dlgtpl::parse_template(part.data(), part.size(), d)) << cut;
    }
    Bytes wrong = ex_template(2);
    EXPECT_FALSE(dlgtpl::parse_template(wrong.b.data(), wrong.b.size(), d));
    Bytes more = ex_template(1, 3);  // an item count beyond the data
    EXPECT_FALSE(dlgtpl::parse_template(more.b.data(), more.b.size(), d));
    // A caption without its terminator.
    Bytes open = ex_template();
    open.b.resize(40 + 2);
    EXPECT_FALSE(dlgtpl::parse_template(open.b.data(), open.b.size(), d));
    EXPECT_FALSE(dlgtpl::parse_template(nullptr, 10, d));
}

TEST(DialogTemplate, OldFormCountsTheSizeWordOfCreationData) {
    Bytes t;
    t.w32(0x80C80000);  // no DS_SETFONT
    t.w32(0);
    t.w16(1);
    t.w16(0); t.w16(0); t.w16(100); t.w16(50);
    t.w16(0); t.w16(0);
    t.sz(u"Old");
    t.align4();
    t.w32(0x50010000); t.w32(0);
    t.w16(1); t.w16(2); t.w16(3); t.w16(4);
    t.w16(1);  // id
    t.w16(0xFFFF); t.w16(0x80);
    t.sz(u"OK");
    t.w16(4);  // the size word counts itself: two bytes follow
    t.b.push_back(9); t.b.push_back(8);
    dlgtpl::Template d;
    ASSERT_TRUE(dlgtpl::parse_template(t.b.data(), t.b.size(), d));
    EXPECT_FALSE(d.extended);
    EXPECT_FALSE(d.has_font);
    ASSERT_EQ(d.items.size(), 1u);
    EXPECT_EQ(dlgtpl::class_name(d.items[0].cls), u"BUTTON");
    EXPECT_EQ(d.items[0].extra, (std::vector<uint8_t>{9, 8}));
}
