// Never the wrong file: the built program run from a shell on names spelt
// the ways a user spells them. Each case has a decoy table where a name cut
// to 8.3, a command line split at its blanks or cut to 126 characters, a
// path cut to 79, a ".." taken as text or a working directory too long to
// name would lead; the decoy's only field is DECOY, so a run that lists it
// shows it.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HostTree.h"
#include "run/Run.h"
#include "tests/support/BuiltProgram.h"
#include "tests/support/ChildRun.h"

namespace {

using hostnames_test::FramedPath;
using hostnames_test::FrameShows;
using hostnames_test::HostTree;
using hostnames_test::Outcome;

constexpr int kListedStatus = kExitListed;
constexpr int kReportStatus = kExitNotListed;

ChildOutcome RunShell(const std::string& script) {
    ChildRun run;
    run.program = "/bin/sh";
    run.working_directory = ".";
    run.arguments = {"-c", script};
    run.environment = std::vector<std::string>{"PATH=/usr/bin:/bin"};
    run.input = InputKind::DevNull;
    return RunProgram(run);
}

std::string Replaced(std::string text, const std::string& key, const std::string& value) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
        text.replace(at, key.size(), value);
    }
    return text;
}

std::string Repeated(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

void Table(const HostTree& tree, const std::string& relative, const std::string& field) {
    TableLayout layout;
    layout.fields = {FieldLayout{field, 'C', 10, 0, 0}};
    tree.Write(relative, layout);
}

// A file the test puts at the host's root for the one case whose old way
// led there, and takes away again.
class RootDecoy {
public:
    explicit RootDecoy(const std::string& name) : path_("/" + name) {
        TableLayout layout;
        layout.fields = {FieldLayout{"DECOY", 'C', 10, 0, 0}};
        WriteTable(path_, layout);
    }
    ~RootDecoy() { unlink(path_.c_str()); }
    RootDecoy(const RootDecoy&) = delete;
    RootDecoy& operator=(const RootDecoy&) = delete;

private:
    std::string path_;
};

TEST(RightFile, EveryNameTheShellHandsOverIsTheFileItNames) {
    HostTree tree;
    ASSERT_FALSE(tree.HostPath().empty());
    const std::string unique = tree.HostPath().substr(5);  // the tree's own name, "hn......"
    RootDecoy root_decoy(unique + ".dbf");

    const std::string six_folders = Repeated("aaaaaaa/", 6);  // the 67th character ends the sixth
    std::string forty_folders;
    std::string forty_aliases;
    for (int i = 1; i <= 40; ++i) {
        const std::string number = std::to_string(i);
        forty_folders += number + "_dddddddd/";
        forty_aliases += "\\" + number + "_DDDDDDDD";
    }
    const std::string long_name = std::string(251, 'a');  // with ".dbf", 255 bytes
    std::string lone_slashes;  // 61 options that do nothing: 122 characters before the name
    for (int i = 0; i < 61; ++i) lone_slashes += " /";
    const std::string deep_folder = std::string(250, 'd');

    struct Case {
        const char* name;
        std::function<void(const HostTree&)> files;  // the case's tables, decoys, links, folders
        std::string script;  // {B} the program, {C} the case's folder, {U} the tree's own name
        std::string shown;   // the listed path ({R}: the case folder's DOS form), or the report
        const char* field;   // the listed table's field; nullptr: nothing is listed
        int status;
    };
    const Case cases[] = {
        {"a working directory eight folders deep",
         [&](const HostTree& t) {
             Table(t, "c1/" + six_folders + "b/c/t.dbf", "RIGHT");
             Table(t, "c1/" + six_folders + "T.DBF", "DECOY");  // two folders up: a folder cut to 67
         },
         "cd {C}/" + six_folders + "b/c && {B} t.dbf", "{R}\\" + Repeated("AAAAAAA\\", 6) + "B\\C\\T.DBF",
         "RIGHT", kListedStatus},
        {"a working directory longer than a host path",
         [&](const HostTree& t) { t.Folder("c2"); },
         "cd {C} && d=" + deep_folder + " && for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17; do "
         "mkdir $d && cd -P $d || exit 9; done; {B} {U}.dbf; s=$?; cd {C} && rm -rf $d; exit $s",
         "Error Reported #   3 Path Not Found : {R}\\" + Repeated(std::string(250, 'D') + "\\", 15),
         nullptr, kReportStatus},
        {"a table forty folders deep by its host path",
         [&](const HostTree& t) {
             Table(t, "c3/" + forty_folders + "t.dbf", "RIGHT");
             std::string five;
             for (int i = 1; i <= 5; ++i) five += std::to_string(i) + "_dddddddd/";
             Table(t, "c3/" + five + "6_D7_DDDD.DBF", "DECOY");  // a folder glued to the name
         },
         "{B} {C}/" + forty_folders + "t.dbf", "{R}" + forty_aliases + "\\T.DBF", "RIGHT", kListedStatus},
        {"up out of a folder a link leads to",
         [&](const HostTree& t) {
             Table(t, "c4/far/t.dbf", "RIGHT");
             t.Folder("c4/far/inner");
             Table(t, "c4/work/t.dbf", "DECOY");  // ".." taken as text
             t.Link("c4/work/link", t.HostPath("c4/far/inner"));
         },
         "cd {C}/work && {B} link/../t.dbf", "{R}\\FAR\\T.DBF", "RIGHT", kListedStatus},
        {"blanks in the folder and the name, the extension assumed",
         [&](const HostTree& t) {
             Table(t, "c5/My Data/Customers 2024.DBF", "RIGHT");
             Table(t, "c5/2024.DBF", "DECOY");  // the last of the words a blank splits
         },
         "cd {C} && {B} 'My Data/Customers 2024'", "{R}\\MY DATA\\CUSTOMERS 2024.DBF", "RIGHT", kListedStatus},
        {"the name in another case than the host's",
         [&](const HostTree& t) {
             Table(t, "c6/My Data/Customers 2024.DBF", "RIGHT");
             Table(t, "c6/2024.DBF", "DECOY");
         },
         "cd {C} && {B} 'My Data/customers 2024.dbf'", "{R}\\MY DATA\\CUSTOMERS 2024.DBF", "RIGHT", kListedStatus},
        {"a long name without its extension",
         [&](const HostTree& t) {
             Table(t, "c7/Customers_2024.dbf", "RIGHT");
             Table(t, "c7/CUSTOMER.DBF", "DECOY");  // the name cut to eight
             t.Folder("c7/sub");
         },
         "cd {C} && {B} Customers_2024", "{R}\\CUSTOMERS_2024.DBF", "RIGHT", kListedStatus},
        {"the same as ./x", nullptr, "cd {C7} && {B} ./Customers_2024", "{R7}\\CUSTOMERS_2024.DBF", "RIGHT",
         kListedStatus},
        {"the same as ../x", nullptr, "cd {C7}/sub && {B} ../Customers_2024", "{R7}\\CUSTOMERS_2024.DBF", "RIGHT",
         kListedStatus},
        {"a long name no file has is reported as typed", nullptr, "cd {C7} && {B} Customers_2025",
         "Error Reported #   2 File Not Found : {R7}\\CUSTOMERS_2025.DBF", nullptr, kReportStatus},
        {"letters code page 437 lacks",
         [&](const HostTree& t) {
             Table(t, "c8/日本.dbf", "RIGHT");
             Table(t, "c8/??.DBF", "DECOY");  // the name as code page 437 shows it
         },
         "cd {C} && {B} 日本", "{R}\\~2.DBF", "RIGHT", kListedStatus},
        {"a command line longer than a DOS tail",
         [&](const HostTree& t) {
             Table(t, "c9/t.dbf", "RIGHT");
             Table(t, "c9/T.D", "DECOY");  // the tail cut at 126
         },
         "cd {C} && {B}" + lone_slashes + " t.dbf", "{R}\\T.DBF", "RIGHT", kListedStatus},
        {"a name of 255 bytes",
         [&](const HostTree& t) {
             Table(t, "c10/" + long_name + ".dbf", "RIGHT");
             Table(t, "c10/AAAAAAAA.DBF", "DECOY");
         },
         "cd {C} && {B} " + long_name, "{R}\\" + DosUpper(long_name) + ".DBF", "RIGHT", kListedStatus},
        {"a folder with a trailing /: no name in it", [&](const HostTree& t) {
             Table(t, "c11/Data Folder/x.dbf", "DECOY");
         },
         "cd {C} && {B} 'Data Folder/'", "Error Reported #   5 Is A Folder : {R}\\DATA FOLDER", nullptr, kReportStatus},
        {"a link to a table",
         [&](const HostTree& t) {
             Table(t, "c12/store/Real Table.dbf", "RIGHT");
             t.Link("c12/Table Link.dbf", "store/Real Table.dbf");
             Table(t, "c12/LINK.DBF", "DECOY");
         },
         "cd {C} && {B} 'Table Link'", "{R}\\TABLE LINK.DBF", "RIGHT", kListedStatus},
        {"a link that leads nowhere",
         [&](const HostTree& t) {
             Table(t, "c13/TABLE.DBF", "DECOY");
             t.Link("c13/Gone Table.dbf", "nowhere.dbf");
         },
         "cd {C} && {B} 'Gone Table'", "Error Reported #   2 File Not Found : {R}\\GONE TABLE.DBF", nullptr,
         kReportStatus},
        {"a folder named like a table",
         [&](const HostTree& t) {
             t.Folder("c14/Customer Tables.dbf");
             Table(t, "c14/TABLES.DBF", "DECOY");
         },
         "cd {C} && {B} 'Customer Tables'", "Error Reported #   5 Is A Folder : {R}\\CUSTOMER TABLES.DBF", nullptr,
         kReportStatus},
        {"a trailing dot: the name without extension",
         [&](const HostTree& t) {
             Table(t, "c15/Customers_2024", "RIGHT");
             Table(t, "c15/CUSTOMER", "DECOY");
         },
         "cd {C} && {B} Customers_2024.", "{R}\\CUSTOMERS_2024.", "RIGHT", kListedStatus},
        {"two names that differ only in case",
         [&](const HostTree& t) {
             Table(t, "c16/Sales Report.dbf", "DECOY");
             Table(t, "c16/SALES REPORT.dbf", "DECOY");
             Table(t, "c16/REPORT.DBF", "DECOY");
         },
         "cd {C} && {B} 'sales report.dbf'", "Error Reported #   2 File Not Found : {R}\\SALES REPORT.DBF", nullptr,
         kReportStatus},
        {"an upper-case 8.3 name with another spelling of a glyph that an earlier name holds",
         [&](const HostTree& t) {
             Table(t, "c17/STRAβE.DBF", "RIGHT");  // β stands for code page 437's ß
             Table(t, "c17/STRAßE.DBF", "DECOY");  // first in byte order: its 8.3 name is this one's too
         },
         "cd {C} && {B} STRAβE.DBF", "{R}\\STRAßE~1.DBF", "RIGHT", kListedStatus},
        // Longer than a host name may be: no entry has it, and it is kept
        // whole, not cut to a name of 255 that one has.
        {"a folder longer than a host name",
         [&](const HostTree& t) {
             Table(t, "c18/" + std::string(255, 'f') + "/t.dbf", "DECOY");  // the folder cut to 255
             Table(t, "c18/" + long_name + ".dbf", "DECOY");                // the name cut to 255
         },
         "cd {C} && {B} " + std::string(255, 'f') + "ff/t",
         "Error Reported #   3 Path Not Found : {R}\\" + std::string(257, 'F') + "\\T.DBF", nullptr, kReportStatus},
        {"a name longer than a host name", nullptr, "cd {C} && {B} " + long_name + ".dbf" + std::string(50, 'z'),
         "Error Reported #   2 File Not Found : {R}\\" + DosUpper(long_name) + ".DBF" + std::string(50, 'Z'), nullptr,
         kReportStatus},
        {"one without its extension is reported as typed", nullptr, "cd {C} && {B} " + std::string(300, 'n'),
         "Error Reported #   2 File Not Found : {R}\\" + std::string(300, 'N') + ".DBF", nullptr, kReportStatus},
    };

    int number = 0;
    std::string last_folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case with files has a folder of its own; one without uses the last.
        if (c.files) {
            last_folder = "c" + std::to_string(++number);
            c.files(tree);
        }
        std::string script = c.script;
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"{B}", BuiltProgram()}, {"{C7}", tree.HostPath("c7")}, {"{C}", tree.HostPath(last_folder)},
                 {"{U}", unique}}) {
            script = Replaced(script, key, value);
        }
        const ChildOutcome run = RunShell(script);
        const std::string shown =
            Replaced(Replaced(c.shown, "{R7}", tree.DosPath("C7")), "{R}", tree.DosPath(DosUpper(last_folder)));
        EXPECT_EQ(run.out.find("DECOY"), std::string::npos) << run.out.substr(0, 2000);
        if (c.field != nullptr) {
            EXPECT_EQ(Outcome(run.out), "listed: 1 fields");
            EXPECT_NE(run.out.find(std::string("║ ") + c.field + " "), std::string::npos);
            EXPECT_TRUE(FrameShows(FramedPath(run.out), shown)) << FramedPath(run.out) << "\n" << shown;
        } else {
            EXPECT_EQ(Outcome(run.out).substr(0, shown.size()), shown);
        }
        EXPECT_EQ(run.exit_code, c.status);
    }
}

}  // namespace
