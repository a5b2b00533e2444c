// The listing of the customer sample, run as a user runs it: the whole
// screen as the plain monitor prints it, and the ways of naming the table.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"
#include "tests/e2e/Folders.h"
#include "tests/e2e/Screens.h"

namespace {

// The customer sample's path as the program names it.
std::string CustomerDosPath() { return DosPathOfProbe(SamplesFolder(), "CUSTOMER.DBF"); }

TEST(CustomerListing, WholeScreenWithRow25BlankAndExitZero) {
    const std::string dos_path = CustomerDosPath();
    ASSERT_FALSE(dos_path.empty()) << "the samples folder's DOS form could not be learnt";

    ChildRun run;
    run.working_directory = SamplesFolder();
    run.arguments = {"customer"};
    run.input = InputKind::DevNull;
    const ChildOutcome outcome = RunProgram(run);

    // One screen, printed once at the end: five fields ask for no key.
    const std::vector<Screen> screens = OutputScreens(outcome.out);
    ASSERT_EQ(screens.size(), 1u) << outcome.out;
    EXPECT_TRUE(SameScreen(screens[0], ScreenOf(kCustomerListing, "", dos_path)));
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exit_code, 0);
}

// The table named in the other ways a user types it: in any case, with its
// extension, from another folder. The last three hand the program a host
// path with "/" in it, which the platform turns into its DOS form: the
// path row shows it with backslashes.
TEST(CustomerListing, NamedInOtherWays) {
    const std::string dos_path = CustomerDosPath();
    ASSERT_FALSE(dos_path.empty());
    const std::string project = std::string(SamplesFolder()) + "/..";
    struct Case {
        const char* label;
        std::string working_directory;
        std::string argument;
    };
    const Case cases[] = {
        {"upper case", SamplesFolder(), "CUSTOMER"},
        {"with its extension", SamplesFolder(), "customer.dbf"},
        {"a DOS path from the project", project, "samples\\customer"},
        // Host paths, in DOS form on the screen.
        {"host path from the project", project, "samples/customer"},
        {"host path from the project, with extension", project, "samples/customer.dbf"},
        {"absolute host path", "/", SamplesFolder() + "/customer.dbf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ChildRun run;
        run.working_directory = c.working_directory;
        run.arguments = {c.argument};
        run.input = InputKind::DevNull;
        const ChildOutcome outcome = RunProgram(run);
        const std::vector<Screen> screens = OutputScreens(outcome.out);
        ASSERT_EQ(screens.size(), 1u) << outcome.out;
        EXPECT_TRUE(SameScreen(screens[0], ScreenOf(kCustomerListing, "", dos_path)));
        EXPECT_EQ(outcome.exit_code, 0);
    }
}

}  // namespace
