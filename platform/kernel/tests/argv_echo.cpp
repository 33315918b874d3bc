// Test program for CreateProcessW: writes its arguments, its command line and its current
// folder to $ARGV_ECHO_OUT, sleeps $ARGV_ECHO_SLEEP milliseconds and exits with $ARGV_ECHO_EXIT.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "windows.h"

static std::string utf8(const WCHAR* s) {
    std::string out;
    for (; *s; ++s) {
        char16_t c = *s;
        if (c < 0x80) out.push_back(char(c));
        else if (c < 0x800) { out.push_back(char(0xC0 | (c >> 6))); out.push_back(char(0x80 | (c & 0x3F))); }
        else { out.push_back(char(0xE0 | (c >> 12))); out.push_back(char(0x80 | ((c >> 6) & 0x3F))); out.push_back(char(0x80 | (c & 0x3F))); }
    }
    return out;
}

int main(int argc, char** argv) {
    if (const char* ms = getenv("ARGV_ECHO_SLEEP")) usleep(useconds_t(atoi(ms)) * 1000);
    const char* out = getenv("ARGV_ECHO_OUT");
    if (!out) return 100;
    FILE* f = fopen(out, "wb");
    if (!f) return 101;
    for (int i = 0; i < argc; ++i) fprintf(f, "arg=%s\n", argv[i]);
    fprintf(f, "cmdline=%s\n", utf8(GetCommandLineW()).c_str());
    char cwd[4096];
    fprintf(f, "cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
    fclose(f);
    const char* code = getenv("ARGV_ECHO_EXIT");
    return code ? atoi(code) : 0;
}
