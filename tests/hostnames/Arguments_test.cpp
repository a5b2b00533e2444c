// Command-line arguments and the working directory in DOS form, on an
// in-memory folder tree.
#include <gtest/gtest.h>

#include <string>

#include "HostFolders.h"
#include "platform/dos/ShortNames.h"

namespace {

using hostnames_test::FakeTree;
using hostnames_test::Shown;

TEST(ClassifyArgument, OptionsPathsAndNames) {
    struct Case {
        const char* argument;
        ArgumentKind kind;
    } const cases[] = {
        {"/I", ArgumentKind::OptionGroup},
        {"-i", ArgumentKind::OptionGroup},
        {"/XI", ArgumentKind::OptionGroup},
        {"/home", ArgumentKind::OptionGroup},  // option letters, unless the host has it (below)
        {"/", ArgumentKind::OptionGroup},
        {"-", ArgumentKind::OptionGroup},
        // What no option group holds makes a name: a dot, a second slash,
        // a backslash, a colon.
        {"/customers.dbf", ArgumentKind::HostPath},
        {"-dash.dbf", ArgumentKind::HostName},
        {"-x/y", ArgumentKind::HostPath},
        {"-d\\e", ArgumentKind::HostName},
        {"/c:", ArgumentKind::HostPath},
        {"/home/ann/x.dbf", ArgumentKind::HostPath},
        {"/I/", ArgumentKind::HostPath},
        {"//", ArgumentKind::HostPath},
        {"data/cust", ArgumentKind::HostPath},
        {"~/data", ArgumentKind::HostPath},
        {"cust", ArgumentKind::HostName},
        {"C:\\DATA\\CUST", ArgumentKind::HostName},
        {"", ArgumentKind::HostName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(ClassifyArgument(c.argument), c.kind);
    }
}

// On the host, a slash and letters that name a host entry are its path.
TEST(ClassifyArgument, AWordThatNamesAHostEntryIsItsPath) {
    hostnames_test::FakeTree tree{{{"/", {"tmp", "root", "i", "c.dbf", "ic", "customers.dbf"}}}, {}, {}, {}, {}, {}};
    const HostFolderSource source = tree.Source();
    struct Case {
        const char* argument;
        ArgumentKind kind;
    } const cases[] = {
        {"/tmp", ArgumentKind::HostPath},
        {"/root", ArgumentKind::HostPath},
        {"/customers", ArgumentKind::HostPath},  // the table with the extension assumed
        {"/I", ArgumentKind::OptionGroup},  // the host's "/i" is another name
        {"/C", ArgumentKind::OptionGroup},
        // The program's own letters stay its options whatever the host has:
        // the host's folder /i is reached as "/i/", its /c.dbf as "/c.dbf".
        {"/i", ArgumentKind::OptionGroup},
        {"/c", ArgumentKind::OptionGroup},
        {"/ic", ArgumentKind::OptionGroup},
        {"/", ArgumentKind::OptionGroup},   // a lone slash stays the group that does nothing
        {"-tmp", ArgumentKind::OptionGroup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(ClassifyArgument(c.argument, source), c.kind);
    }
}

class DosFormTest : public ::testing::Test {
protected:
    FakeTree tree{{
        {"/", {"home", "tmp", "etc", "srv"}},
        {"/home", {"ann"}},
        {"/home/ann", {"data", "Customers_2024.dbf", "My Tables", "notes.txt", "sales", "README",
                       "twins", "link", "Tables.dbf"}},
        {"/home/ann/data", {"Customers_2025.dbf", "Customers_2024.dbf", "cust.dbf", "Données"}},
        {"/home/ann/My Tables", {"x.dbf"}},
        {"/home/ann/sales", {"CUST.DAT"}},
        {"/home/ann/twins", {"Twin Table.dbf", "TWIN TABLE.dbf"}},
        {"/home/ann/Tables.dbf", {}},
        {"/tmp", {"日本.dbf", "a+b.dbf", "STRAßE.DBF", "STRAβE.DBF"}},
        {"/srv", {"elsewhere"}},
        {"/srv/elsewhere", {"inner", "t.dbf"}},
        {"/srv/elsewhere/inner", {}},
    }, {{"/home/ann/link", "/srv/elsewhere/inner"}}, {}, {}, {}, {}};

    std::string DosForm(const char* argument, const char* working_directory = "/home/ann") {
        PathText dos_argument;
        DosFormOfArgument(argument, working_directory, tree.Source(), dos_argument);
        return Shown(dos_argument);
    }
};

TEST_F(DosFormTest, ArgumentsReachTheProgramInDosForm) {
    struct Case {
        const char* argument;
        const char* dos_form;  // shown as UTF-8
    } const cases[] = {
        // Option groups, as typed.
        {"/I", "/I"},
        {"-i", "-i"},
        {"-é", "-é"},
        {"/XI", "/XI"},
        // A word that names a host entry, or can only be a path.
        {"/home", "C:\\home"},  // a folder by its name: the program says what it is
        {"/customers.dbf", "C:\\customers.dbf"},  // missing: as typed, for the report
        // Absolute host paths on drive C:.
        {"/home/ann/data/Customers_2024.dbf", "C:\\HOME\\ANN\\DATA\\CUSTOMERS_2024.DBF"},
        {"/home/ann/data/Customers_2025.dbf", "C:\\HOME\\ANN\\DATA\\CUSTOMERS_2025.DBF"},
        {"/home/ann/data/Données/x", "C:\\HOME\\ANN\\DATA\\DONNéES\\x"},
        {"/tmp/日本.dbf", "C:\\TMP\\~1.DBF"},
        {"/tmp/a+b.dbf", "C:\\TMP\\A+B.DBF"},
        // Two spellings of one code page 437 glyph (ß, and β for it): the
        // first in byte order has the 8.3 name, the other its alias (its
        // own name would name the first).
        {"/tmp/STRAßE.DBF", "C:\\TMP\\STRAßE.DBF"},
        {"/tmp/STRAβE.DBF", "C:\\TMP\\STRAßE~1.DBF"},
        {"/home/bob/x.dbf", "C:\\HOME\\bob\\x.dbf"},  // missing components as typed
        {"/home//ann/", "C:\\HOME\\ANN\\"},           // runs of "/" count as one; a trailing one stays
        {"//", "C:\\"},
        {"/I/", "C:\\I\\"},
        // Relative host paths, under the working directory.
        {"data/cust", "DATA\\CUST.DBF"},  // the table the program's .DBF would name
        {"data/cust.dbf", "DATA\\CUST.DBF"},
        {"data/", "DATA\\"},
        {"My Tables/x.dbf", "MY TABLES\\X.DBF"},
        {"./data/cust.dbf", ".\\DATA\\CUST.DBF"},
        {"../ann/sales/CUST.DAT", "..\\ANN\\SALES\\CUST.DAT"},
        {"../../../tmp/日本.dbf", "..\\..\\..\\TMP\\~1.DBF"},  // ".." stays at the root
        {"nothere/../data/cust.dbf", "nothere\\..\\data\\cust.dbf"},  // the host has no such path
        {"~/data/cust.dbf", "~\\data\\cust.dbf"},  // "~" is not special: the shell expands it
        {"日本/x", "??\\x"},                        // typed characters code page 437 lacks
        // ".." out of a folder a link leads to: where the host goes.
        {"link/../t.dbf", "C:\\SRV\\ELSEWHERE\\T.DBF"},
        {"link/../../elsewhere/t.dbf", "C:\\SRV\\ELSEWHERE\\..\\ELSEWHERE\\T.DBF"},
        // Names without "/": the entry in the working directory, else as typed.
        {"Customers_2024.dbf", "CUSTOMERS_2024.DBF"},
        {"notes.txt", "NOTES.TXT"},
        {"cust", "cust"},
        {".", "."},
        {"..", ".."},
        // Spelt another way than the host's name.
        {"data/Customers_2024", "DATA\\CUSTOMERS_2024.DBF"},    // the extension assumed
        {"data/customers_2025.DBF", "DATA\\CUSTOMERS_2025.DBF"},  // another case
        {"CUSTOMERS_2024.DBF", "CUSTOMERS_2024.DBF"},
        {"README", "README."},  // a file without extension: no .DBF added to it
        {"readme", "README."},
        {"README.", "README."},  // the name alone
        {"data", "data"},       // a folder is no table to assume .DBF away for
        {"Tables.dbf", "TABLES.DBF"},  // a folder named as typed: the open refuses it
        {"twins/Twin Table.dbf", "TWINS\\TWINTA~2.DBF"},  // upper-cased, it names both: its alias
        {"twins/twin table.dbf", "TWINS\\twin table.dbf"},  // two differ only in case: neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(DosForm(c.argument), c.dos_form);
    }
}

TEST_F(DosFormTest, NamesThatAreTheirOwnShortNamesNeedNoListingOfTheirFolder) {
    tree.folders["/home/ann"].push_back("UPPER");
    tree.folders["/home/ann/UPPER"] = {"TABLE.DBF", "table.dbf", "Other.dbf"};
    EXPECT_EQ(DosForm("/home/ann/UPPER/TABLE.DBF"), "C:\\HOME\\ANN\\UPPER\\TABLE.DBF");
    EXPECT_EQ(DosForm("UPPER/TABLE"), "UPPER\\TABLE.DBF");
    const std::vector<std::string> listed = {"/", "/home"};  // for the lower-case names
    EXPECT_EQ(tree.listed, listed);
    // A lower-case name has a short name only the listing can tell.
    EXPECT_EQ(DosForm("UPPER/table.dbf"), "UPPER\\TABLE~1.DBF");
    EXPECT_EQ(tree.listed.back(), "/home/ann/UPPER");
}

TEST_F(DosFormTest, FolderThatCannotBeListedLeavesTheRestAsTyped) {
    tree.folders.erase("/home/ann/data");
    EXPECT_EQ(DosForm("/home/ann/data/Customers_2024.dbf"), "C:\\HOME\\ANN\\DATA\\Customers_2024.dbf");
}

TEST_F(DosFormTest, AWorkingDirectoryThatCannotBeNamedLeavesRelativeNamesAsTyped) {
    PathText dos_argument;
    DosFormOfArgument("data/cust.dbf", nullptr, tree.Source(), dos_argument);
    EXPECT_EQ(Shown(dos_argument), "data\\cust.dbf");
    EXPECT_TRUE(tree.listed.empty());
}

TEST_F(DosFormTest, WorkingDirectoryInDosForm) {
    struct Case {
        const char* working_directory;
        bool exists;
        const char* dos_form;
    } const cases[] = {
        {"/home/ann", true, "HOME\\ANN"},
        {"/", true, ""},
        {"/home/ann/My Tables", true, "HOME\\ANN\\MY TABLES"},
        {"/home/ann/data/Données", true, "HOME\\ANN\\DATA\\DONNéES"},
        {"/home/ann/", true, "HOME\\ANN"},
        {"/home/gone", false, ""},   // removed under the program
        {"/home/ann/notes.txt/x", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.working_directory);
        PathText directory;
        EXPECT_EQ(DosWorkingDirectory(c.working_directory, tree.Source(), directory), c.exists);
        if (c.exists) {
            EXPECT_EQ(Shown(directory), c.dos_form);
        }
    }
}

}  // namespace
