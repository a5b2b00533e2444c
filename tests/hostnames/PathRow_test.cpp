// The path row and the reports name the host's own files, upper-cased: a
// folder "Customers 10" and a table "Customers 12.dbf" among others of
// their six letters show as themselves, not as CUSTOM~2 and CUSTOM~4.DBF,
// which tell the user nothing of which file is shown.
#include <gtest/gtest.h>

#include <string>

#include "HostTree.h"

namespace {

using hostnames_test::FramedPath;
using hostnames_test::FrameShows;
using hostnames_test::HostTree;
using hostnames_test::Outcome;

TEST(PathRow, ShowsTheHostsOwnNamesOfTheFolderAndTheTable) {
    HostTree tree;
    ASSERT_FALSE(tree.HostPath().empty());
    tree.Folder("Customers 09");
    for (int i = 9; i <= 12; ++i) {
        tree.Table("Customers 10/Customers " + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".dbf", i);
    }
    tree.Fifo("Customers 10/Customers 14.dbf");
    const std::string folder = tree.DosPath("CUSTOMERS 10");
    struct Case {
        const char* argument;
        std::string framed;   // the path row, or empty for a report
        std::string outcome;
    } const cases[] = {
        {"Customers 10/Customers 12.dbf", folder + "\\CUSTOMERS 12.DBF", "listed: 12 fields"},
        {"customers 10/customers 12", folder + "\\CUSTOMERS 12.DBF", "listed: 12 fields"},
        {"CUSTOM~2/CUSTOM~4.DBF", tree.DosPath("CUSTOM~2\\CUSTOM~4.DBF"), "listed: 12 fields"},  // as typed
        {"Customers 10/Customers 14.dbf", "",
         "Error Reported #   5 Access Denied : " + folder + "\\CUSTOMERS 14.DBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const ChildOutcome outcome = hostnames_test::RunIn(tree, c.argument);
        EXPECT_EQ(Outcome(outcome.out), c.outcome);
        if (!c.framed.empty()) {
            EXPECT_TRUE(FrameShows(FramedPath(outcome.out), c.framed)) << FramedPath(outcome.out);
        }
    }
}

}  // namespace
