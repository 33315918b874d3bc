// Test main: every test process works under a fresh layer root, removed at the end
// unless KEEP_TEST_ROOT is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_support.h"

int main(int argc, char** argv) {
    // A death test's child process runs in its parent's root.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind("--gtest_internal_run_death_test", 0) == 0 && std::getenv("WINLAYER_ROOT")) {
            testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    }
    char tmpl[] = "/tmp/winlayer-test-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir) return 2;
    setenv("WINLAYER_ROOT", dir, 1);
    testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    if (!std::getenv("KEEP_TEST_ROOT")) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    return rc;
}
