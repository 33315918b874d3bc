// Test module without export table or entry point: GetProcAddress falls back to the
// dynamic symbols. LoadByName loads a module on this module's behalf.
#include "windows.h"

extern "C" __attribute__((visibility("default"))) HMODULE WINAPI LoadByName(LPCWSTR name) {
    return LoadLibraryW(name);
}
