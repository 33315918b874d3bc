// The postfix evaluator of dependency expressions, with the operators of both sides.
#include <climits>
#include <cstring>
#include "modeldata/depexpr.h"
#include "pscore/functable.h"
#include "sheetui/uifunctable.h"

namespace {

// Longest expression walked before it counts as unterminated.
constexpr int kMaxWords = 8192;

class Evaluator {
public:
    Evaluator(DepSide side, const MCB* mcb, BYTE* b1, BYTE* b2, INT param, INT look)
        : side_(side), mcb_(mcb), blocks_{b1, b2}, param_(param), look_(look) {
        size_ = mcb ? mcb->dwUICBSize : 0;
        bounds_ = mcb ? UICBBounds{mcb->dwDevmodeSize, mcb->dwRunTimeOffset, mcb->dwUICBSize} : UICBBounds{0, 0, 0};
    }

    INT Run(const INT* e) {
        for (int i = 0; i < kMaxWords; ++i) {
            INT w = e[i];
            if (w >= 0 && w <= 0x3FFF) {
                if (!Push(w)) return 0;
                continue;
            }
            if (w > 0 && w <= 0xFFFF) {  // a setting word
                INT v;
                if (!ReadSetting(Selected(), DWORD(w), &v) || !Push(v)) return 0;
                continue;
            }
            switch (w) {
                case DEP_END: {
                    INT r;
                    return Pop(&r) ? r : 0;
                }
                case DEP_BLOCK2: sel_ = 1; break;
                case DEP_BLOCK1: sel_ = 0; break;
                case DEP_NOT: {
                    INT a;
                    if (!Pop(&a) || !Push(a == 0)) return 0;
                    break;
                }
                case DEP_PARAM:
                    if (!Push(param_)) return 0;
                    break;
                case DEP_LOOK:
                    if (!Push(side_ == DEP_SIDE_UI ? look_ : 0)) return 0;
                    break;
                case DEP_LITERAL:
                    if (!Push(e[++i])) return 0;
                    break;
                case DEP_STRLEN:
                case DEP_ASSIGN: {
                    if (side_ != DEP_SIDE_UI) return 0;
                    DWORD word = DWORD(e[++i]);
                    if (word > 0xFFFF) return 0;
                    if (w == DEP_STRLEN) {
                        INT n;
                        if (!WideLength(Selected(), word, &n) || !Push(n)) return 0;
                    } else {
                        INT v;
                        if (!Pop(&v) || !WriteSetting(Selected(), word, v)) return 0;
                    }
                    break;
                }
                case DEP_B2_BYTE: case DEP_B2_WORD: case DEP_B2_INT:
                case DEP_B1_BYTE: case DEP_B1_WORD: case DEP_B1_INT:
                case DEP_DEF_BYTE: case DEP_DEF_WORD: case DEP_DEF_INT: {
                    if (side_ != DEP_SIDE_GRAPHICS) return 0;
                    const BYTE* block = w >= DEP_B2_INT && w <= DEP_B2_BYTE   ? blocks_[1]
                                        : w >= DEP_B1_INT && w <= DEP_B1_BYTE ? blocks_[0]
                                                                              : (mcb_ ? mcb_->pDefaults : nullptr);
                    DWORD width = (w == DEP_B2_BYTE || w == DEP_B1_BYTE || w == DEP_DEF_BYTE)   ? 1
                                  : (w == DEP_B2_WORD || w == DEP_B1_WORD || w == DEP_DEF_WORD) ? 2
                                                                                                : 4;
                    INT v;
                    if (!ReadRaw(block, DWORD(e[++i]), width, &v) || !Push(v)) return 0;
                    break;
                }
                case DEP_B1_STRLEN8:
                case DEP_B2_STRLEN8: {
                    if (side_ != DEP_SIDE_GRAPHICS) return 0;
                    INT n;
                    if (!NarrowLength(blocks_[w == DEP_B1_STRLEN8 ? 0 : 1], DWORD(e[++i]), &n) || !Push(n)) return 0;
                    break;
                }
                case DEP_SET_BYTE: case DEP_SET_WORD: case DEP_SET_INT: {
                    if (side_ != DEP_SIDE_GRAPHICS) return 0;
                    DWORD width = w == DEP_SET_BYTE ? 1 : w == DEP_SET_WORD ? 2 : 4;
                    INT v;
                    if (!Pop(&v) || !WriteRaw(blocks_[0], DWORD(e[++i]), width, v)) return 0;
                    break;
                }
                default: {
                    INT b, a, r;
                    if (!IsBinary(w) || !Pop(&b) || !Pop(&a) || !Binary(w, a, b, &r) || !Push(r)) return 0;
                    break;
                }
            }
        }
        return 0;
    }

private:
    static bool IsBinary(INT w) { return (w <= DEP_EQ && w >= DEP_OR) || (w <= DEP_GT && w >= DEP_LE) ||
                                         (w <= DEP_BAND && w >= DEP_MOD); }

    static bool Binary(INT op, INT a, INT b, INT* r) {
        switch (op) {
            case DEP_EQ: *r = a == b; return true;
            case DEP_NE: *r = a != b; return true;
            case DEP_AND: *r = a != 0 && b != 0; return true;
            case DEP_OR: *r = a != 0 || b != 0; return true;
            case DEP_GT: *r = a > b; return true;
            case DEP_LT: *r = a < b; return true;
            case DEP_GE: *r = a >= b; return true;
            case DEP_LE: *r = a <= b; return true;
            case DEP_BAND: *r = a & b; return true;
            case DEP_BOR: *r = a | b; return true;
            case DEP_BXOR: *r = a ^ b; return true;
            // 32-bit signed arithmetic that wraps.
            case DEP_ADD: *r = INT(UINT(a) + UINT(b)); return true;
            case DEP_SUB: *r = INT(UINT(a) - UINT(b)); return true;
            case DEP_MUL: *r = INT(UINT(a) * UINT(b)); return true;
            case DEP_DIV:
            case DEP_MOD:
                if (b == 0) return false;
                if (a == INT_MIN && b == -1) {
                    *r = op == DEP_DIV ? INT_MIN : 0;
                    return true;
                }
                *r = op == DEP_DIV ? a / b : a % b;
                return true;
            default: return false;
        }
    }

    BYTE* Selected() const { return blocks_[sel_]; }
    // A push onto a full stack is dropped.
    bool Push(INT v) {
        if (depth_ < kDepStackSize) stack_[depth_++] = v;
        return true;
    }
    bool Pop(INT* v) {
        if (depth_ <= 0) return false;
        *v = stack_[--depth_];
        return true;
    }
    bool ReadSetting(const BYTE* block, DWORD word, INT* v) const {
        DWORD at;
        if (!block || !ResolveSettingWord(bounds_, word, 4, &at)) return false;
        std::memcpy(v, block + at, 4);
        return true;
    }
    bool WriteSetting(BYTE* block, DWORD word, INT v) const {
        DWORD at;
        if (!block || !ResolveSettingWord(bounds_, word, 4, &at)) return false;
        std::memcpy(block + at, &v, 4);
        return true;
    }
    bool ReadRaw(const BYTE* block, DWORD offset, DWORD width, INT* v) const {
        if (!block || offset > size_ || width > size_ - offset) return false;
        if (width == 1) *v = block[offset];
        else if (width == 2) {
            WORD x;
            std::memcpy(&x, block + offset, 2);
            *v = x;
        } else std::memcpy(v, block + offset, 4);
        return true;
    }
    bool WriteRaw(BYTE* block, DWORD offset, DWORD width, INT v) const {
        if (!block || offset > size_ || width > size_ - offset) return false;
        if (width == 1) block[offset] = BYTE(v);
        else if (width == 2) {
            WORD x = WORD(v);
            std::memcpy(block + offset, &x, 2);
        } else std::memcpy(block + offset, &v, 4);
        return true;
    }
    // Texts count up to their NUL or the end of the block.
    bool WideLength(const BYTE* block, DWORD word, INT* n) const {
        DWORD at;
        if (!block || !ResolveSettingWord(bounds_, word, 2, &at)) return false;
        INT k = 0;
        for (DWORD p = at; p + 2 <= size_; p += 2, ++k) {
            WCHAR c;
            std::memcpy(&c, block + p, 2);
            if (!c) break;
        }
        *n = k;
        return true;
    }
    bool NarrowLength(const BYTE* block, DWORD offset, INT* n) const {
        if (!block || offset >= size_) return false;
        INT k = 0;
        for (DWORD p = offset; p < size_ && block[p]; ++p) ++k;
        *n = k;
        return true;
    }

    DepSide side_;
    const MCB* mcb_;
    BYTE* blocks_[2];
    INT param_, look_;
    DWORD size_;
    UICBBounds bounds_;
    int sel_ = 0;
    INT stack_[kDepStackSize];
    int depth_ = 0;
};

}  // namespace

INT EvaluateExpression(DepSide side, const MCB* mcb, DependencyExpression expr, void* block1, void* block2,
                       INT param, INT lookFlag) {
    if (!expr || expr == kDepAlwaysTrue) return 1;
    Evaluator ev(side, mcb, static_cast<BYTE*>(block1), static_cast<BYTE*>(block2), param, lookFlag);
    return ev.Run(expr);
}

INT EvaluateDependencies(const MCB* mcb, DependencyExpression expr, void* block1, void* block2, INT param) {
    if (!expr || expr == kDepAlwaysTrue) return 1;
    if (!mcb) return 0;
    const bool ui = mcb->pUIFuncTable != nullptr;
    PFN_EvaluateDependencies slot = nullptr;
    if (ui) {
        slot = mcb->pUIFuncTable->pfnEvaluateDependencies;
    } else if (mcb->pCoreFuncTable) {
        slot = mcb->pCoreFuncTable->pfnEvaluateDependencies;
    }
    if (slot) return slot(mcb, expr, block1, block2, param);
    return EvaluateExpression(ui ? DEP_SIDE_UI : DEP_SIDE_GRAPHICS, mcb, expr, block1, block2, param);
}

INT FirstHoldingCondition(const MCB* mcb, const DependencyExpression* conditions, INT count, void* uicb, INT param) {
    for (INT i = 0; conditions && i < count; ++i)
        if (EvaluateDependencies(mcb, conditions[i], uicb, uicb, param)) return i;
    return -1;
}

INT CollectDependencyWords(DependencyExpression expr, INT* list, INT capacity, BOOL unique) {
    if (!list || capacity <= 0) return 0;
    INT n = 0;
    while (n < capacity && list[n] != -1) ++n;
    if (n >= capacity) n = capacity - 1;
    auto add = [&](INT w) {
        if (n < capacity - 1) list[n++] = w;
    };
    if (expr && expr != kDepAlwaysTrue) {
        for (int i = 0; i < kMaxWords && expr[i] != DEP_END; ++i) {
            INT w = expr[i];
            if (w > 0x3FFF && w <= 0xFFFF) add(w);
            else if (w == DEP_ASSIGN) add(expr[++i]);
            else if (w == DEP_STRLEN || w == DEP_LITERAL ||
                     (w <= DEP_B2_BYTE && w >= DEP_DEF_INT && w != -27 && w != DEP_PARAM && w != -37))
                ++i;
        }
    }
    list[n++] = -1;
    if (unique) {
        INT out = 0;
        for (INT i = 0; i < n - 1; ++i) {
            bool seen = false;
            for (INT j = 0; j < out && !seen; ++j) seen = list[j] == list[i];
            if (!seen) list[out++] = list[i];
        }
        list[out++] = -1;
        n = out;
    }
    return n;
}
