// The job of the README's first command (the built-in sample on "Vantor 9410 PS", A4, one copy)
// is byte for byte the reference job: a change that alters the job on purpose makes the
// reference again (scripts/make_reference_job.sh) and says so.
#include <cstdlib>
#include <string>
#include <gtest/gtest.h>

#include "test_support.h"

namespace {

int Prnctl(const std::string& args) {
    std::string cmd = "'" + testsupport::module_path("prnctl") + "' " + args + " >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(ReferenceJob, SampleJobIsTheReference) {
#ifdef REFERENCE_JOB_OF_ANOTHER_BUILD
    GTEST_SKIP() << "the reference job is the normal build's";
#endif
    // The job carries the user's name, fixed here so that the job is the same for everyone.
    setenv("WINLAYER_USER", "reference", 1);
    ASSERT_EQ(Prnctl("install"), 0);
    const std::string job = testsupport::layer_root() + "/sample.prn";
    ASSERT_EQ(Prnctl("print --printer 'Vantor 9410 PS' --paper A4 --copies 1 --output '" + job + "'"), 0);
    const std::string made = testsupport::read_file(job);
    const std::string reference =
        testsupport::read_file(std::string(TEST_SOURCE_DIR) + "/testing/reference/sample-9410-a4.prn");
    ASSERT_NE(reference, "<missing>");
    ASSERT_EQ(made.size(), reference.size());
    size_t at = 0;
    while (at < made.size() && made[at] == reference[at]) ++at;
    EXPECT_EQ(at, made.size()) << "first difference at byte " << at << ": "
                               << made.substr(at < 40 ? 0 : at - 40, 80);
}

}  // namespace
