// Runs registry_peer, the second process of the cross-process tests.
#pragma once
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "test_support.h"

namespace peer {

inline std::string hex_units(const std::u16string& s) {
    std::string out;
    char buf[8];
    for (char16_t c : s) {
        std::snprintf(buf, sizeof buf, "%02x%02x", unsigned(c & 0xFF), unsigned(c >> 8));
        out += buf;
    }
    return out;
}

inline std::string hex_bytes(const std::vector<unsigned char>& d) {
    std::string out;
    char buf[4];
    for (unsigned char b : d) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

struct Running {
    FILE* pipe = nullptr;
};

inline Running start(const std::string& args) {
    std::string cmd = "'" + testsupport::test_path("registry_peer") + "' " + args;
    return Running{popen(cmd.c_str(), "r")};
}

// Waits for the peer; returns its exit code (-1 when it did not exit normally) and its output.
inline int finish(Running r, std::string* out = nullptr) {
    if (!r.pipe) return -1;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, r.pipe)) > 0) text.append(buf, n);
    int status = pclose(r.pipe);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int run(const std::string& args, std::string* out = nullptr) { return finish(start(args), out); }

}  // namespace peer
