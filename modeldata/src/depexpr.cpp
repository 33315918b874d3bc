// The postfix evaluator of dependency expressions: the shared operators, and those a side adds.
#include <climits>
#include <cstring>
#include "modeldata/depexpr.h"
#include "pscore/functable.h"
#include "sheetui/uifunctable.h"

namespace {

// Longest expression walked before it counts as unterminated.
constexpr int kMaxWords = 8192;

bool IsBinary(INT w) {
    return (w <= DEP_EQ && w >= DEP_OR) || (w <= DEP_GT && w >= DEP_LE) || (w <= DEP_BAND && w >= DEP_MOD);
}

bool Binary(INT op, INT a, INT b, INT* r) {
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

const DepOperator* Added(const DepOperatorSet* added, INT code) {
    for (size_t i = 0; added && i < added->count; ++i)
        if (added->ops[i].code == code) return &added->ops[i];
    return nullptr;
}

// The interface side's operators.
bool InterfaceTextLength(DepMachine& m, INT, INT word) {
    INT n;
    return DWORD(word) <= 0xFFFF && m.WideLength(m.Selected(), DWORD(word), &n) && m.Push(n);
}
bool InterfaceStore(DepMachine& m, INT, INT word) {
    INT v;
    return DWORD(word) <= 0xFFFF && m.Pop(&v) && m.WriteSetting(m.Selected(), DWORD(word), v);
}
const DepOperator kInterfaceOps[] = {
    {DEP_STRLEN, TRUE, &InterfaceTextLength},
    {DEP_ASSIGN, TRUE, &InterfaceStore},
};

}  // namespace

const DepOperatorSet kDepInterfaceOperators = {kInterfaceOps, sizeof(kInterfaceOps) / sizeof(kInterfaceOps[0])};

DepMachine::DepMachine(const MCB* mcb, BYTE* block1, BYTE* block2, INT param, INT lookFlag)
    : mcb_(mcb), blocks_{block1, block2}, param_(param), look_(lookFlag) {
    size_ = mcb ? mcb->dwUICBSize : 0;
    bounds_ = mcb ? UICBBounds{mcb->dwDevmodeSize, mcb->dwRunTimeOffset, mcb->dwUICBSize} : UICBBounds{0, 0, 0};
}

bool DepMachine::Push(INT v) {
    if (depth_ < kDepStackSize) stack_[depth_++] = v;
    return true;
}

bool DepMachine::Pop(INT* v) {
    if (depth_ <= 0) return false;
    *v = stack_[--depth_];
    return true;
}

bool DepMachine::ReadSetting(const BYTE* block, DWORD word, INT* v) const {
    DWORD at;
    if (!block || !ResolveSettingWord(bounds_, word, 4, &at)) return false;
    std::memcpy(v, block + at, 4);
    return true;
}

bool DepMachine::WriteSetting(BYTE* block, DWORD word, INT v) const {
    DWORD at;
    if (!block || !ResolveSettingWord(bounds_, word, 4, &at)) return false;
    std::memcpy(block + at, &v, 4);
    return true;
}

bool DepMachine::ReadRaw(const BYTE* block, DWORD offset, DWORD width, INT* v) const {
    if (!block || offset > size_ || width > size_ - offset) return false;
    if (width == 1) {
        *v = block[offset];
    } else if (width == 2) {
        WORD x;
        std::memcpy(&x, block + offset, 2);
        *v = x;
    } else {
        std::memcpy(v, block + offset, 4);
    }
    return true;
}

bool DepMachine::WriteRaw(BYTE* block, DWORD offset, DWORD width, INT v) const {
    if (!block || offset > size_ || width > size_ - offset) return false;
    if (width == 1) {
        block[offset] = BYTE(v);
    } else if (width == 2) {
        WORD x = WORD(v);
        std::memcpy(block + offset, &x, 2);
    } else {
        std::memcpy(block + offset, &v, 4);
    }
    return true;
}

bool DepMachine::WideLength(const BYTE* block, DWORD word, INT* n) const {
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

bool DepMachine::NarrowLength(const BYTE* block, DWORD offset, INT* n) const {
    if (!block || offset >= size_) return false;
    INT k = 0;
    for (DWORD p = offset; p < size_ && block[p]; ++p) ++k;
    *n = k;
    return true;
}

// The walk over the words: the shared operators here, the others through the side's set.
// The depth and the selection live in locals (the stack's stores could otherwise change them
// for the compiler) and go back to the machine around a side's operator.
class DepRunner {
public:
    static INT Run(DepMachine& m, const DepOperatorSet* added, const INT* e) {
        INT* const stack = m.stack_;
        const UICBBounds bounds = m.bounds_;
        int depth = m.depth_;
        int sel = m.sel_;
        auto push = [&](INT v) {
            if (depth < kDepStackSize) stack[depth++] = v;
        };
        for (int i = 0; i < kMaxWords; ++i) {
            const INT w = e[i];
            if (DWORD(w) <= 0xFFFF) {
                INT v = w;
                if (w > 0x3FFF) {  // a setting word
                    const BYTE* block = m.blocks_[sel];
                    DWORD at;
                    if (!block || !ResolveSettingWord(bounds, DWORD(w), 4, &at)) return 0;
                    std::memcpy(&v, block + at, 4);
                }
                push(v);
                continue;
            }
            if (IsBinary(w)) {
                INT r;
                if (depth < 2 || !Binary(w, stack[depth - 2], stack[depth - 1], &r)) return 0;
                stack[--depth - 1] = r;
                continue;
            }
            switch (w) {
                case DEP_END: return depth > 0 ? stack[depth - 1] : 0;
                case DEP_BLOCK2: sel = 1; break;
                case DEP_BLOCK1: sel = 0; break;
                case DEP_NOT:
                    if (depth < 1) return 0;
                    stack[depth - 1] = stack[depth - 1] == 0;
                    break;
                case DEP_PARAM: push(m.param_); break;
                case DEP_LOOK: push(m.look_); break;
                case DEP_LITERAL: push(e[++i]); break;
                default: {
                    const DepOperator* op = Added(added, w);
                    if (!op) return 0;
                    INT operand = op->takesOperand ? e[++i] : 0;
                    m.depth_ = depth;
                    m.sel_ = sel;
                    const bool ok = op->run(m, w, operand);
                    depth = m.depth_;
                    sel = m.sel_;
                    if (!ok) return 0;
                    break;
                }
            }
        }
        return 0;
    }
};

INT EvaluateExpression(const DepOperatorSet* added, const MCB* mcb, DependencyExpression expr, void* block1,
                       void* block2, INT param, INT lookFlag) {
    if (!expr || expr == kDepAlwaysTrue) return 1;
    DepMachine m(mcb, static_cast<BYTE*>(block1), static_cast<BYTE*>(block2), param, lookFlag);
    return DepRunner::Run(m, added, expr);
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
    return ui ? EvaluateExpression(&kDepInterfaceOperators, mcb, expr, block1, block2, param, 1)
              : EvaluateExpression(nullptr, mcb, expr, block1, block2, param, 0);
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
