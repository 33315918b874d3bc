// Settings of a device by setting id, the model's PSL2Data block, the page geometry of the
// settings copy and the graphics-side dependency-expression evaluator.
#include <cstring>

#include "device.h"
#include "interp.h"
#include "settings.h"
#include "modeldata/mcb.h"
#include "modeldata/programs.h"

const void* PSModelTable(const MCB* mcb, INT index) {
    if (!mcb || !mcb->pfnGetModelDataTable)
        return nullptr;
    return mcb->pfnGetModelDataTable(mcb->pModelData, index, nullptr);
}

const PSL2DataBlock* PSModelPSL2Data(const MCB* mcb) {
    const void* field = PSModelTable(mcb, 59);
    return field ? *static_cast<const PSL2DataBlock* const*>(field) : nullptr;
}

INT PSSettingWordOf(PDEV* pdev, const BYTE* block, DWORD word) {
    return PSGetSettingWord(pdev->pMCB, block, pdev->cbSettings, word);
}

INT PSSettingOf(PDEV* pdev, const BYTE* block, DWORD id) {
    return PSGetOptionOf(pdev->pMCB, block, pdev->cbSettings, id);
}

INT PSSetting(PDEV* pdev, DWORD id) { return PSGetOption(pdev, id); }

BOOL PSSetSetting(PDEV* pdev, DWORD id, INT value) { return PSSetOption(pdev, id, value); }

BOOL PSEncapsulatedOrForm(PDEV* pdev, const BYTE* block) {
    return PSSettingOf(pdev, block, SET_iOutputDestination) == 2 || PSSettingOf(pdev, block, SET_iMacroMode) == 1;
}

BOOL PSPointUnits(PDEV* pdev) { return (pdev->fMode & PSMODE_POINT_UNITS) && !pdev->dev.fPrivatePassthrough; }

// The table's geometry (landscape values in landscape) and the one oriented for the job, whose
// pairs are exchanged again in landscape (the sheet as it lies in the printer).
void PSUpdatePageGeometry(PDEV* pdev) {
    LONG v[6] = {0, 0, 0, 0, 0, 0};
    LONG units = 300;
    PSGetPaperGeometry(pdev, pdev->pSettings, v, &units);
    PSPageGeometry& g = pdev->geometry;
    g.xImageable = v[0];
    g.yImageable = v[1];
    g.cxImageable = v[2];
    g.cyImageable = v[3];
    g.cxPaper = v[4];
    g.cyPaper = v[5];
    PSPageGeometry& o = pdev->geometryJob;
    o = g;
    if (PSSetting(pdev, SET_iOrientation) != 0) {
        o.xImageable = g.yImageable;
        o.yImageable = g.xImageable;
        o.cxImageable = g.cyImageable;
        o.cyImageable = g.cxImageable;
        o.cxPaper = g.cyPaper;
        o.cyPaper = g.cxPaper;
    }
}

// ---- dependency expressions --------------------------------------------------------------------------

namespace {

constexpr int kStackSize = 50;

struct ExprBlocks {
    MCB* mcb;
    BYTE* block[2];
};

// Bounds of a block: the UICB size of the MCB.
DWORD BlockSize(const MCB* mcb) { return mcb ? mcb->dwUICBSize : 0; }

bool ReadAt(const BYTE* block, DWORD size, LONG offset, DWORD width, LONG* out) {
    if (!block || offset < 0 || static_cast<DWORD>(offset) > size || width > size - static_cast<DWORD>(offset))
        return false;
    switch (width) {
    case 1:
        *out = block[offset];
        break;
    case 2: {
        USHORT w;
        memcpy(&w, block + offset, 2);
        *out = w;
        break;
    }
    default:
        memcpy(out, block + offset, 4);
        break;
    }
    return true;
}

}  // namespace

// Values that an expression cannot compute (a division by 0, an address outside the block, a
// pop of an empty stack) make the whole expression false.
INT WINAPI PSEvaluateDependencies(const MCB* mcb, DependencyExpression expression, void* block1Arg,
                                  void* block2Arg, INT parameter) {
    BYTE* block1 = static_cast<BYTE*>(block1Arg);
    BYTE* block2 = static_cast<BYTE*>(block2Arg);
    if (!expression)
        return 1;
    if (reinterpret_cast<ULONG_PTR>(expression) == static_cast<ULONG_PTR>(-1))
        return 1;
    DWORD size = BlockSize(mcb);
    LONG stack[kStackSize];
    int sp = 0;
    BYTE* blocks[2] = {block1, block2};
    int selected = 0;
    auto push = [&](LONG v) {
        if (sp < kStackSize)
            stack[sp++] = v;
    };
    for (int guard = 0; guard < 65536; ++guard) {
        INT w = *expression++;
        if (w >= 0 && w < 0x4000) {
            push(w);
            continue;
        }
        if (w >= 0x4000 && w <= 0xFFFF) {
            DWORD base = 0;
            const BYTE* b = blocks[selected];
            if (!b)
                return 0;
            DWORD area = (static_cast<DWORD>(w) >> 14) & 3;
            if (area == 1)
                base = mcb ? mcb->dwDevmodeSize : 0;
            else if (area == 3)
                base = mcb ? mcb->dwRunTimeOffset : 0;
            LONG v;
            if (!ReadAt(b, size, static_cast<LONG>(base + (w & 0x3FFF)), 4, &v))
                return 0;
            push(v);
            continue;
        }
        if (w == -10)
            return sp > 0 ? stack[sp - 1] : 0;
        if (w == -11) {
            selected = 1;
            continue;
        }
        if (w == -12) {
            selected = 0;
            continue;
        }
        if (w == -31) {
            push(parameter);
            continue;
        }
        if (w == -41) {
            push(*expression++);
            continue;
        }
        if (w == -42) {
            push(0);
            continue;
        }
        if (w == -5) {
            if (sp < 1)
                return 0;
            stack[sp - 1] = stack[sp - 1] == 0;
            continue;
        }
        if ((w <= -24 && w >= -30 && w != -27) || (w <= -38 && w >= -40) || w == -32 || w == -33) {
            LONG offset = *expression++;
            const BYTE* b = nullptr;
            DWORD width = 4;
            if (w >= -26 && w <= -24) {
                b = block2;
                width = w == -24 ? 1 : w == -25 ? 2 : 4;
            } else if (w >= -30 && w <= -28) {
                b = block1;
                width = w == -28 ? 1 : w == -29 ? 2 : 4;
            } else if (w >= -40 && w <= -38) {
                b = mcb ? mcb->pDefaults : nullptr;
                width = w == -38 ? 1 : w == -39 ? 2 : 4;
            } else {
                b = w == -32 ? block1 : block2;
                if (!b || offset < 0 || static_cast<DWORD>(offset) >= size)
                    return 0;
                push(static_cast<LONG>(strnlen(reinterpret_cast<const char*>(b) + offset, size - offset)));
                continue;
            }
            LONG v;
            if (!ReadAt(b, size, offset, width, &v))
                return 0;
            push(v);
            continue;
        }
        if (w <= -34 && w >= -36) {
            LONG offset = *expression++;
            if (sp < 1 || !block1)
                return 0;
            LONG v = stack[--sp];
            DWORD width = w == -34 ? 1 : w == -35 ? 2 : 4;
            if (offset < 0 || static_cast<DWORD>(offset) > size || width > size - static_cast<DWORD>(offset))
                return 0;
            memcpy(block1 + offset, &v, width);
            continue;
        }
        // Binary operators.
        if (w < -21 || w > -1 || w == -13 || w == -10)
            return 0;
        if (sp < 2)
            return 0;
        LONG b = stack[--sp];
        LONG a = stack[--sp];
        LONG r = 0;
        switch (w) {
        case -1: r = a == b; break;
        case -2: r = a != b; break;
        case -3: r = a && b; break;
        case -4: r = a || b; break;
        case -6: r = a > b; break;
        case -7: r = a < b; break;
        case -8: r = a >= b; break;
        case -9: r = a <= b; break;
        case -14: r = a & b; break;
        case -15: r = a | b; break;
        case -16: r = a ^ b; break;
        case -17: r = static_cast<LONG>(static_cast<DWORD>(a) + static_cast<DWORD>(b)); break;
        case -18: r = static_cast<LONG>(static_cast<DWORD>(a) - static_cast<DWORD>(b)); break;
        case -19: r = static_cast<LONG>(static_cast<DWORD>(a) * static_cast<DWORD>(b)); break;
        case -20:
        case -21:
            if (b == 0 || (a == static_cast<LONG>(0x80000000) && b == -1))
                return 0;
            r = w == -20 ? a / b : a % b;
            break;
        default:
            return 0;
        }
        push(r);
    }
    return 0;
}
