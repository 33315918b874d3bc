// Type 1 font files (PFB): the segment chain, the encoding classification and the download.
#pragma once
#include "windows.h"

struct PDEV;

// The segment chain of a PFB file: each segment 0x80, a type (1 text, 2 binary, 3 end) and a
// 32-bit little-endian length inside the file, the chain ended by type 3.
BOOL PSPfbChainValid(const BYTE* pfb, ULONG size);

// The file's "/Encoding" (searched at every "/", inside the file) followed by spaces and
// "StandardEncoding" (re-encodable) or anything else (own encoding).
enum PSPfbEncoding { PFB_MISSING = 0, PFB_STANDARD = 1, PFB_OWN = 2 };
PSPfbEncoding PSPfbClassify(const BYTE* pfb, ULONG size);

// Writes the font program of a PFB: text segments with every CR followed by LF, binary segments
// as upper-case hex in lines of 32 bytes (CR LF).  A file whose chain is not valid writes
// nothing and fails with ERROR_INVALID_DATA.
BOOL PSWritePfb(PDEV* pdev, const BYTE* pfb, ULONG size);
