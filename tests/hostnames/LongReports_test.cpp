// A path longer than the host takes, built from "..": its report is the
// path as typed, completed and cut to what a path may hold, and nothing
// else. (Its completion once left the rest of the text unset, and the
// report showed kilobytes of whatever the stack held before.)
#include <gtest/gtest.h>

#include <string>

#include "HostTree.h"
#include "run/Run.h"
#include "platform/dos/ShortText.h"

namespace {

using hostnames_test::HostTree;

std::string Repeated(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

// The argument as the report shows it: upper case, "\" for "/".
std::string DosSpelling(std::string text) {
    for (char& ch : text) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (ch == '/') ch = '\\';
    }
    return text;
}

TEST(LongReports, APathOfDotDotsLongerThanTheHostTakesIsReportedAsTyped) {
    HostTree tree;
    ASSERT_FALSE(tree.HostPath().empty());
    tree.Folder("x");
    struct Case {
        const char* name;
        std::string argument;
    } const cases[] = {
        {"up past the root, 1360 times", Repeated("../", 1360) + "x"},
        {"into a folder and out again, 820 times", Repeated("x/../", 820) + "customer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildOutcome outcome = hostnames_test::RunIn(tree, c.argument);
        const std::string whole = tree.DosPath() + "\\" + DosSpelling(c.argument);
        ASSERT_GT(whole.size(), kPathMost);
        const std::string report = "Error Reported #   3 Path Not Found : " + whole.substr(0, kPathMost) + "\n";
        EXPECT_EQ(outcome.out, report);
        EXPECT_EQ(outcome.err, report);  // not a terminal: the report reaches standard error too
        EXPECT_EQ(outcome.exit_code, kExitNotListed);
    }
}

}  // namespace
