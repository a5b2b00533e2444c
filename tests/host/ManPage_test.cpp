// The manual page: man renders it with every warning on and gives none,
// and it holds the sections a reader looks for.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ChildRun.h"

namespace {

TEST(ManPage, RendersWithoutAWarningAndHasItsSections) {
    if (access("/usr/bin/man", X_OK) != 0) {
        GTEST_SKIP() << "man is not installed (Debian's man-db package; .ci/run installs it)";
    }
    ChildRun run;
    run.program = "/usr/bin/man";
    run.working_directory = "/";
    run.arguments = {"--warnings", "-l", STRUVU_MAN_PAGE};
    run.environment = std::vector<std::string>{"PATH=/usr/bin:/bin", "MANWIDTH=80", "LANG=C.UTF-8"};
    run.input = InputKind::DevNull;
    const ChildOutcome outcome = RunProgram(run);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.err, "");  // groff's warnings come here
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "COLOURS", "FILES",
                                "EXIT STATUS", "ENVIRONMENT", "EXAMPLES"}) {
        EXPECT_NE(outcome.out.find(std::string("\n") + section + "\n"), std::string::npos) << section;
    }
    for (const char* name : {"NO_COLOR", "TERM", "ESCDELAY", "COLORTERM", "--help", "--version"}) {
        EXPECT_NE(outcome.out.find(name), std::string::npos) << name;
    }
}

}  // namespace
