// A folder too big for the folder store (34,002 names of 250 bytes, more
// than its 8 MiB of names) is not listed whole: it is read again for the
// entries the name typed may name, so that a table in it is found in any
// case and by its alias. (A table in a folder of 20,001 entries, which the
// store holds, is found by every spelling in Shell_test.)
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "HostTree.h"

namespace {

using hostnames_test::HostTree;
using hostnames_test::Outcome;

TEST(TooBigAFolder, ATableInItIsFoundInAnyCaseAndByItsAlias) {
    HostTree tree;
    ASSERT_FALSE(tree.HostPath().empty());
    tree.Table("giant/Customers_2024.dbf", 5);
    tree.Table("giant/cust.dbf", 9);
    const std::string filler(244, 'x');
    for (int i = 0; i < 34000; ++i) {
        const int fd = open(tree.HostPath("giant/" + filler + std::to_string(100000 + i)).c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    struct Case {
        const char* argument;
        const char* outcome;
    } const cases[] = {
        {"giant/Customers_2024.dbf", "listed: 5 fields"},
        {"giant/CUSTOMERS_2024.DBF", "listed: 5 fields"},
        {"giant/customers_2024", "listed: 5 fields"},
        {"giant/CUST.DBF", "listed: 9 fields"},
        {"giant/Cust", "listed: 9 fields"},
        {"giant/CUSTOM~1.DBF", "listed: 5 fields"},
        {"giant/custom~1", "listed: 5 fields"},
        {"giant/CUST~1.DBF", "Error Reported #   2 File Not Found : {R}\\GIANT\\CUST~1.DBF"},  // no entry has it
        {"giant/Customers_2025.dbf", "Error Reported #   2 File Not Found : {R}\\GIANT\\CUSTOMERS_2025.DBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(Outcome(hostnames_test::RunIn(tree, c.argument).out), tree.WithRoot(c.outcome));
    }
}

}  // namespace
