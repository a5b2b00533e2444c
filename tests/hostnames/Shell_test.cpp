// The built program run from a shell as a user runs it: absolute and
// relative host paths, names as tab completion writes them, "~/..." that the
// shell expands, on the samples and on tables made in a temporary tree.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HostFolders.h"
#include "HostTree.h"
#include "tests/support/BuiltProgram.h"
#include "tests/support/ChildRun.h"

namespace {

using hostnames_test::FramedPath;
using hostnames_test::HostTree;
using hostnames_test::Outcome;

// sh -c script with HOME set to home, standard input empty, standard output
// read back. A run that blocks is ended by the child run's watchdog.
ChildOutcome RunShell(const std::string& script, const std::string& home) {
    ChildRun run;
    run.program = "/bin/sh";
    run.working_directory = ".";
    run.arguments = {"-c", script};
    run.environment = std::vector<std::string>{"HOME=" + home, "PATH=/usr/bin:/bin"};
    run.input = InputKind::DevNull;
    return RunProgram(run);
}

// The placeholders of a script: {B} the program, {T} the tree, {S} the samples.
std::string Expand(std::string text, const HostTree& tree) {
    const std::pair<std::string, std::string> values[] = {
        {"{B}", BuiltProgram()}, {"{T}", tree.HostPath()}, {"{S}", SamplesFolder()}};
    for (const auto& [key, value] : values) {
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
            text.replace(at, key.size(), value);
        }
    }
    return text;
}

// A folder read in several batches whose aliases reach four digits, where
// two runs of names (CUSTOM..., CUSTOX...) meet at three characters: the
// program works out only the aliases it is asked for.
constexpr int kManyOfEachRun = 1500;

// A folder of 20,001 entries (with cust.dbf and Long_name_table.dbf): every
// spelling of a name in it reaches its file.
constexpr int kEntriesOfABigFolder = 19999;

class ShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tree = new HostTree;
        const HostTree& t = *tree;
        t.Table("Customers_2024.dbf", 5);
        t.Table("My Tables/Sales Report (2024).dbf", 6);
        t.Table("home/data/Customers_2024.dbf", 7);
        t.Table("Données/clients.dbf", 8);
        t.Fifo("pipe.dbf");
        t.Table("big/cust.dbf", 9);
        t.Table("big/Long_name_table.dbf", 10);
        t.Table("many/Custox_2400.dbf", 11);
        for (int i = 0; i < kManyOfEachRun; ++i) {
            for (const char* run : {"many/Customers_", "many/Custox_"}) {
                const int fd = open(t.HostPath(run + std::to_string(1000 + i) + ".dbf").c_str(), O_WRONLY | O_CREAT, 0644);
                if (fd < 0) std::abort();
                close(fd);
            }
        }
        for (int i = 0; i < kEntriesOfABigFolder; ++i) {
            const int fd = open(t.HostPath("big/f" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0644);
            if (fd < 0) std::abort();
            close(fd);
        }
    }
    static void TearDownTestSuite() {
        delete tree;
        tree = nullptr;
    }
    static HostTree* tree;
};

HostTree* ShellTest::tree = nullptr;

TEST_F(ShellTest, TablesByTheirHostPaths) {
    struct Case {
        const char* name;
        const char* script;
        const char* frame_end;  // how the listing's frame ends its path ({R}: the tree's DOS form)
        const char* outcome;
    } const cases[] = {
        {"an absolute path", "{B} {T}/Customers_2024.dbf", "{R}\\CUSTOMERS_2024.DBF", "listed: 5 fields"},
        {"a long name as tab completion writes it", "cd {T} && {B} My\\ Tables/Sales\\ Report\\ \\(2024\\).dbf",
         "{R}\\MY TABLES\\SALES REPORT (2024).DBF", "listed: 6 fields"},
        {"the same in quotes", "cd {T} && {B} 'My Tables/Sales Report (2024).dbf'",
         "{R}\\MY TABLES\\SALES REPORT (2024).DBF", "listed: 6 fields"},
        {"a name in the working directory", "cd {T} && {B} Customers_2024.dbf", "{R}\\CUSTOMERS_2024.DBF",
         "listed: 5 fields"},
        {"up from a folder with a blank", "cd '{T}/My Tables' && {B} ../Customers_2024.dbf",
         "{R}\\CUSTOMERS_2024.DBF", "listed: 5 fields"},
        {"~/ expanded by the shell", "cd / && {B} ~/data/Customers_2024.dbf",
         "{R}\\HOME\\DATA\\CUSTOMERS_2024.DBF", "listed: 7 fields"},
        {"a folder name outside ASCII, the extension assumed", "cd {T} && {B} Données/clients",
         "{R}\\DONNéES\\CLIENTS.DBF", "listed: 8 fields"},
        {"a sample by its name", "cd {S} && {B} customer", "\\SAMPLES\\CUSTOMER.DBF", "listed: 5 fields"},
        {"a sample by a relative path", "cd {S}/.. && {B} samples/flds33.dbf", "\\SAMPLES\\FLDS33.DBF",
         "listed: 33 fields"},
        {"a lower-case 8.3 name in a folder of 20,001 entries", "{B} {T}/big/cust.dbf", "{R}\\BIG\\CUST.DBF",
         "listed: 9 fields"},
        {"the 8.3 name in upper case", "{B} {T}/big/CUST.DBF", "{R}\\BIG\\CUST.DBF", "listed: 9 fields"},
        {"a long name there", "{B} {T}/big/Long_name_table.dbf", "{R}\\BIG\\LONG_NAME_TABLE.DBF",
         "listed: 10 fields"},
        {"the same, the extension assumed", "{B} {T}/big/Long_name_table", "{R}\\BIG\\LONG_NAME_TABLE.DBF",
         "listed: 10 fields"},
        {"the same in other case", "{B} {T}/big/LONG_NAME_TABLE.DBF", "{R}\\BIG\\LONG_NAME_TABLE.DBF",
         "listed: 10 fields"},
        {"the same by its alias", "{B} '{T}/big/LONG_N~1.DBF'", "{R}\\BIG\\LONG_N~1.DBF", "listed: 10 fields"},
        {"no such table", "cd {T} && {B} Customers_2026.dbf", "",
         "Error Reported #   2 File Not Found : {R}\\CUSTOMERS_2026.DBF"},
        {"a FIFO, refused at once", "cd {T} && {B} pipe.dbf", "",
         "Error Reported #   5 Access Denied : {R}\\PIPE.DBF"},
        {"the information option", "cd {T} && {B} /I", "", "information screen"},
        {"the information option with a dash", "cd {T} && {B} -i", "", "information screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildOutcome run = RunShell(Expand(c.script, *tree), tree->HostPath("home"));
        EXPECT_EQ(Outcome(run.out), tree->WithRoot(c.outcome));
        const std::string frame_end = tree->WithRoot(c.frame_end);
        const std::string framed = FramedPath(run.out);
        EXPECT_TRUE(framed.size() >= frame_end.size() &&
                    framed.compare(framed.size() - frame_end.size(), std::string::npos, frame_end) == 0)
            << framed;
        // A report is a table not listed.
        EXPECT_EQ(run.exit_code, Outcome(run.out).rfind("Error Reported", 0) == 0 ? 1 : 0);
    }
}

// The alias the whole folder gives Custox_2400.dbf, by the rules every
// folder's names follow (FolderShortNames over the names the host lists).
std::string AliasInWholeFolder(const std::string& folder, const std::string& name) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    const std::vector<std::string> short_names = hostnames_test::ShortNamesOf(names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return short_names[i];
    }
    return "";
}

TEST_F(ShellTest, AnAliasInAFolderOfThousandsIsTheWholeFoldersAndNamesItsFile) {
    const std::string alias = AliasInWholeFolder(tree->HostPath("many"), "Custox_2400.dbf");
    ASSERT_EQ(alias.find("CUS~"), 0u) << alias;  // past the thousandth: three characters kept
    // Typed by its name, it shows its name; by its alias, its alias.
    for (const auto& [typed, shown] : {std::pair{std::string("Custox_2400"), std::string("CUSTOX_2400.DBF")},
                                       std::pair{alias, alias}}) {
        SCOPED_TRACE(typed);
        const ChildOutcome run = RunShell(Expand("cd {T}/many && {B} '" + typed + "'", *tree), tree->HostPath("home"));
        EXPECT_EQ(Outcome(run.out), "listed: 11 fields");
        const std::string framed = FramedPath(run.out);
        const std::string frame_end = "\\MANY\\" + shown;
        EXPECT_TRUE(framed.size() >= frame_end.size() &&
                    framed.compare(framed.size() - frame_end.size(), std::string::npos, frame_end) == 0)
            << framed;
    }
}

}  // namespace
