// The layer's handle table: numbering, look-up, removal with a kept kind, and objects that
// outlive their handle while a user holds them.
#include <set>
#include <gtest/gtest.h>

#include "handle_table.h"

namespace {

struct Thing {
    int id = 0;
    bool stock = false;
};
using Table = layer::HandleTable<Thing>;

TEST(HandleTable, HandlesAreDistinctNeverNullAndFoundUntilRemoved) {
    Table t(0x100);
    std::set<void*> seen;
    std::vector<void*> handles;
    for (int i = 0; i < 50; ++i) {
        auto obj = std::make_shared<Thing>();
        obj->id = i;
        void* h = t.add(obj);
        EXPECT_NE(h, nullptr);
        EXPECT_NE(h, reinterpret_cast<void*>(-1));
        EXPECT_TRUE(seen.insert(h).second);
        handles.push_back(h);
    }
    EXPECT_EQ(t.size(), 50u);
    EXPECT_EQ(t.find(handles[7])->id, 7);
    EXPECT_EQ(t.find(reinterpret_cast<void*>(0x1234567)), nullptr);
    auto removed = t.remove(handles[7]);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->id, 7);   // the caller holds it past its removal
    EXPECT_EQ(t.find(handles[7]), nullptr);
    EXPECT_EQ(t.remove(handles[7]), nullptr);
    EXPECT_EQ(t.snapshot().size(), 49u);
}

TEST(HandleTable, KeptObjectsStay) {
    Table t(0x100);
    auto stock = std::make_shared<Thing>();
    stock->stock = true;
    void* h = t.add(stock);
    auto keep = [](const Thing& o) { return o.stock; };
    EXPECT_EQ(t.remove(h, keep), stock);
    EXPECT_EQ(t.find(h), stock);
    void* plain = t.add(std::make_shared<Thing>());
    EXPECT_NE(t.remove(plain, keep), nullptr);
    EXPECT_EQ(t.find(plain), nullptr);
}

TEST(HandleTable, NumbersWrapAndSkipThoseInUse) {
    Table t(0x100, 0x10C);   // room for 0x100, 0x104, 0x108
    void* a = t.add(std::make_shared<Thing>());
    void* b = t.add(std::make_shared<Thing>());
    void* c = t.add(std::make_shared<Thing>());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c), 0x108u);
    t.remove(b);
    EXPECT_EQ(t.add(std::make_shared<Thing>()), b);   // after the wrap 0x100 is still in use
    (void)a;
}

}  // namespace
