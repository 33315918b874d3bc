// Bitmaps and images: the DDI calls of slots 22-24 and the image writers behind them.
#pragma once
#include "device.h"
#include "win/winddi.h"

// Image-mode bits of a device (PDEV::fImageMode), cleared after each image.
#define PSIMAGE_MASK        0x1u    // a 1-bpp source is written as a mask
#define PSIMAGE_MASK_INVERT 0x2u    // the mask paints white
#define PSIMAGE_COLOUR_SET  0x4u    // the mask's colour is already set (the brush's)

BOOL WINAPI PSBitBlt(SURFOBJ* target, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dst,
                     POINTL* srcPoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
BOOL WINAPI PSStretchBlt(SURFOBJ* dest, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                         COLORADJUSTMENT* adjust, POINTL* htOrigin, RECTL* dst, RECTL* srcRect, POINTL* maskPoint,
                         ULONG mode);
BOOL WINAPI PSCopyBits(SURFOBJ* dest, SURFOBJ* src, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dst, POINTL* srcPoint);

BOOL PSWriteImageRect(PDEV* pdev, CLIPOBJ* clip, SURFOBJ* src, LONG width, LONG height, POINTL origin,
                      const RECTL* dst, XLATEOBJ* xlate);
BOOL PSWriteImage(PDEV* pdev, SURFOBJ* src, LONG width, LONG height, POINTL origin, const RECTL* dst,
                  XLATEOBJ* xlate);
// Writes the image header; *flags may lose DCT's companions, *expand is set when the rows are
// to be written as 8-bit RGB through `palette` (256 entries).
BOOL PSBeginImage(PDEV* pdev, LONG width, LONG height, ULONG bits, const RECTL* dst, XLATEOBJ* xlate, DWORD* flags,
                  ULONG* palette, BOOL* expand);
// Image flags: FILTER_RUNLENGTH, FILTER_ASCII85, FILTER_TBCP, FILTER_LZW, FILTER_DCT, FILTER_FLATE.
DWORD PSChooseImageEncoding(PDEV* pdev, DWORD rowBytes, DWORD rows, INT bits);
BOOL PSWriteColorMask(PDEV* pdev, SURFOBJ* src, const POINTL* srcPoint, const RECTL* dst, CLIPOBJ* clip,
                      XLATEOBJ* xlate, BOOL colourAlreadySet);
// The utilities and the bitmap procedures as part of the document setup: pages saved and
// restored find them there, so that they are not sent again in each page.
BOOL PSSendImageResourcesInSetup(PDEV* pdev);
// "%%BeginData" and "%%EndData" (only with fDSC 2 or more); flags 0xFFFFFFFF counts plain data.
BOOL PSBeginData(PDEV* pdev, DWORD rows, DWORD rowBytes, DWORD flags, DWORD operatorLength);
BOOL PSEndData(PDEV* pdev);
