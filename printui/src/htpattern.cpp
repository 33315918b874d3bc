#include "setupui.h"

// The halftone pattern size for the lower of two resolutions; 2 less for the smaller size.
INT PickDefaultHTPatSize(DWORD xdpi, DWORD ydpi, BOOL smaller) {
    const DWORD r = xdpi < ydpi ? xdpi : ydpi;
    INT size = r >= 2400 ? 15 : r >= 1800 ? 13 : r >= 1200 ? 11 : r >= 900 ? 9 : r >= 400 ? 7 : r >= 180 ? 5 : 3;
    return smaller ? size - 2 : size;
}
