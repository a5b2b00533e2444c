// A folder too big for the folder store (34,005 names of 250 bytes, more
// than its 8 MiB of names) is not listed whole: it is read again for the
// entries the name typed may name, so that a table in it is found in any
// case and by its alias, a name code page 437 cannot hold too, as in a
// folder the store holds whole. (A table in a folder of 20,001 entries,
// which the store holds, is found by every spelling in Shell_test.)
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "HostTree.h"

namespace {

using hostnames_test::FramedPath;
using hostnames_test::HostTree;
using hostnames_test::Outcome;

TEST(TooBigAFolder, ATableInItIsFoundInAnyCaseAndByItsAlias) {
    HostTree tree;
    ASSERT_FALSE(tree.HostPath().empty());
    // The same tables in a folder the store holds whole, which every
    // spelling finds as it does in the one too big for it.
    for (const std::string folder : {"giant/", "small/"}) {
        tree.Table(folder + "Customers_2024.dbf", 5);
        tree.Table(folder + "cust.dbf", 9);
        // Past code page 437, reached by their aliases: ZAHLN~1.DBF for
        // the one first in byte order (U+2030 before U+20AC), ZAHLN~2.DBF.
        tree.Table(folder + "Zahl\u20acn.dbf", 7);
        tree.Table(folder + "Zahl\u2030n.dbf", 8);
        tree.Table(folder + "k\u20ac/t.dbf", 3);  // a folder so named, K~1
    }
    const std::string filler(244, 'x');
    for (int i = 0; i < 34000; ++i) {
        const int fd = open(tree.HostPath("giant/" + filler + std::to_string(100000 + i)).c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    struct Case {
        const char* argument;
        const char* outcome;
        const char* framed = "";  // the path the listing shows, when it is told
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
        {"giant/Zahl\u20acn.dbf", "listed: 7 fields", "{R}\\GIANT\\ZAHLN~2.DBF"},
        {"giant/ZAHL\u20acN.DBF", "listed: 7 fields", "{R}\\GIANT\\ZAHLN~2.DBF"},
        {"giant/zahl\u20acn", "listed: 7 fields", "{R}\\GIANT\\ZAHLN~2.DBF"},
        {"giant/Zahl\u2030n.dbf", "listed: 8 fields", "{R}\\GIANT\\ZAHLN~1.DBF"},
        {"giant/zahln~2.dbf", "listed: 7 fields", "{R}\\GIANT\\ZAHLN~2.DBF"},
        {"giant/ZAHLN~1", "listed: 8 fields", "{R}\\GIANT\\ZAHLN~1.DBF"},
        {"giant/k\u20ac/t.dbf", "listed: 3 fields", "{R}\\GIANT\\K~1\\T.DBF"},
        {"giant/K~1/T.DBF", "listed: 3 fields", "{R}\\GIANT\\K~1\\T.DBF"},
        {"giant/Zahl\u20acx.dbf", "Error Reported #   2 File Not Found : {R}\\GIANT\\ZAHL?X.DBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const std::string shown = hostnames_test::RunIn(tree, c.argument).out;
        EXPECT_EQ(Outcome(shown), tree.WithRoot(c.outcome));
        if (c.framed[0] != '\0') {
            EXPECT_EQ(FramedPath(shown), tree.WithRoot(c.framed));
        }
        // As the folder the store holds shows it.
        std::string small = std::string("small/") + (c.argument + 6);
        std::string as_small = hostnames_test::RunIn(tree, small).out;
        for (std::size_t at; (at = as_small.find("SMALL")) != std::string::npos;) as_small.replace(at, 5, "GIANT");
        EXPECT_EQ(Outcome(as_small), Outcome(shown));
        EXPECT_EQ(FramedPath(as_small), FramedPath(shown));
    }
}

}  // namespace
