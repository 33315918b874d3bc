// Test module that pulls in a system library of its own (libjpeg), which the test program does
// not load itself.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "windows.h"

extern "C" __attribute__((visibility("default"))) int WINAPI JpegVersion() {
    jpeg_error_mgr err;
    return jpeg_std_error(&err) == &err ? JPEG_LIB_VERSION : 0;
}
