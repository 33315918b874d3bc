// Random expressions of the shared and the side-only operators agree with a small reference
// evaluator written here from the operator tables of the format (no code shared with the
// library): a push onto a full stack of 50 is dropped; what the format leaves open (a pop of
// an empty stack, a division by 0, an operator of the other side) makes the expression 0.
#include <climits>
#include <cstring>
#include <random>
#include <gtest/gtest.h>
#include "mcb_fixture.h"

namespace {

struct Blocks {
    std::vector<BYTE> b1, b2, defaults;
    DWORD prt = 0, run = 0;
};

INT ReadInt(const std::vector<BYTE>& b, size_t at, size_t width) {
    if (at + width > b.size()) throw 0;
    if (width == 1) return b[at];
    if (width == 2) return INT(b[at] | (b[at + 1] << 8));
    INT v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The reference: one pass over the words with a vector for the stack.
INT Reference(bool ui, const std::vector<INT>& e, Blocks& k, INT param, INT look) {
    std::vector<INT> st;
    auto push = [&](INT v) { if (st.size() < 50) st.push_back(v); };
    auto pop = [&] { if (st.empty()) throw 0; INT v = st.back(); st.pop_back(); return v; };
    auto word = [&](INT w, std::vector<BYTE>& b) -> size_t {
        size_t base = (w >> 14) == 1 ? k.prt : (w >> 14) == 3 ? k.run : 0;
        return base + (w & 0x3FFF);
    };
    int sel = 1;
    try {
        for (size_t i = 0; i < e.size(); ++i) {
            INT w = e[i];
            std::vector<BYTE>& cur = sel == 1 ? k.b1 : k.b2;
            if (w >= 0 && w < 0x4000) { push(w); continue; }
            if (w >= 0x4000 && w <= 0xFFFF) { push(ReadInt(cur, word(w, cur), 4)); continue; }
            INT a, b;
            switch (w) {
            case -1: b = pop(); a = pop(); push(a == b); break;
            case -2: b = pop(); a = pop(); push(a != b); break;
            case -3: b = pop(); a = pop(); push(a && b); break;
            case -4: b = pop(); a = pop(); push(a || b); break;
            case -5: push(pop() == 0); break;
            case -6: b = pop(); a = pop(); push(a > b); break;
            case -7: b = pop(); a = pop(); push(a < b); break;
            case -8: b = pop(); a = pop(); push(a >= b); break;
            case -9: b = pop(); a = pop(); push(a <= b); break;
            case -10: return pop();
            case -11: sel = 2; break;
            case -12: sel = 1; break;
            case -14: b = pop(); a = pop(); push(a & b); break;
            case -15: b = pop(); a = pop(); push(a | b); break;
            case -16: b = pop(); a = pop(); push(a ^ b); break;
            case -17: b = pop(); a = pop(); push(INT(UINT(a) + UINT(b))); break;
            case -18: b = pop(); a = pop(); push(INT(UINT(a) - UINT(b))); break;
            case -19: b = pop(); a = pop(); push(INT(UINT(a) * UINT(b))); break;
            case -20: case -21:
                b = pop(); a = pop();
                if (b == 0) throw 0;
                if (a == INT_MIN && b == -1) push(w == -20 ? INT_MIN : 0);
                else push(w == -20 ? a / b : a % b);
                break;
            case -31: push(param); break;
            case -41: push(e.at(++i)); break;
            case -42: push(ui ? look : 0); break;
            case -24: case -25: case -26: case -28: case -29: case -30: {
                if (ui) throw 0;
                std::vector<BYTE>& b2 = w >= -26 ? k.b2 : k.b1;
                size_t width = (w == -24 || w == -28) ? 1 : (w == -25 || w == -29) ? 2 : 4;
                push(ReadInt(b2, size_t(e.at(++i)), width));
                break;
            }
            case -38: case -39: case -40:
                if (ui) throw 0;
                push(ReadInt(k.defaults, size_t(e.at(++i)), w == -38 ? 1 : w == -39 ? 2 : 4));
                break;
            case -22: {
                if (!ui) throw 0;
                INT v = pop();
                INT target = e.at(++i);
                size_t at = word(target, cur);
                if (at + 4 > cur.size()) throw 0;
                std::memcpy(cur.data() + at, &v, 4);
                break;
            }
            default: throw 0;
            }
        }
    } catch (int) {
    }
    return 0;
}

TEST(ExpressionProperty, EvaluatorAgreesWithTheReference) {
    ModelFixture fixture(MODEL_SIDE_UI);
    const MCB* mcb = fixture.mcb();
    const INT words[] = {sw_doc::iCopies, sw_prt::iType1Threshold, sw_run::iPrinterClass, 0x8000 | 0x100,
                         0x4000 | 8, 0xC000 | 16};
    std::mt19937 rng(20261227);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const INT shared[] = {-1, -2, -3, -4, -5, -6, -7, -8, -9, -11, -12, -14, -15, -16, -17, -18, -19, -20, -21, -31,
                          -41, -42};
    const INT graphics[] = {-24, -25, -26, -28, -29, -30, -38, -39, -40};
    int agreed = 0;
    for (int round = 0; round < 4000; ++round) {
        std::vector<INT> e;
        if (pick(5) == 0)   // now and then up to the stack's 50 and past it first
            for (int i = 45 + pick(12); i > 0; --i) e.push_back(pick(1000));
        int length = pick(14);
        for (int i = 0; i < length; ++i) {
            switch (pick(6)) {
            case 0: case 1: e.push_back(pick(3) == 0 ? pick(0x4000) : pick(5)); break;
            case 2: e.push_back(words[pick(6)]); break;
            case 3: case 4: {
                INT op = shared[pick(int(std::size(shared)))];
                e.push_back(op);
                if (op == -41) e.push_back(INT(rng()));
                break;
            }
            default: {
                INT op = pick(3) ? graphics[pick(int(std::size(graphics)))] : -22;
                e.push_back(op);
                e.push_back(op == -22 ? words[pick(6)] : INT(pick(int(mcb->dwUICBSize) - 4)));
                break;
            }
            }
        }
        e.push_back(-10);
        for (bool ui : {true, false}) {
            Blocks mine{fixture.Defaults(), fixture.Defaults(),
                        std::vector<BYTE>(mcb->pDefaults, mcb->pDefaults + mcb->dwUICBSize), mcb->dwDevmodeSize,
                        mcb->dwRunTimeOffset};
            for (size_t i = 0; i < mine.b2.size(); i += 7) mine.b2[i] ^= BYTE(i);
            Blocks ref = mine;
            INT param = pick(100) - 50, look = pick(2);
            INT got = EvaluateExpression(ui ? DEP_SIDE_UI : DEP_SIDE_GRAPHICS, mcb, e.data(), mine.b1.data(),
                                         mine.b2.data(), param, look);
            INT want = Reference(ui, e, ref, param, look);
            ASSERT_EQ(got, want) << (ui ? "interface" : "graphics") << " side, " << ::testing::PrintToString(e);
            ASSERT_EQ(mine.b1, ref.b1);
            ASSERT_EQ(mine.b2, ref.b2);
            ++agreed;
        }
    }
    EXPECT_EQ(agreed, 8000);
}

}  // namespace
