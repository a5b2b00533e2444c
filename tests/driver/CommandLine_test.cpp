// The command line: options wherever they stand, the usage text, and the
// completion of the table's name against the current drive and directory.
#include "driver/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/Run.h"
#include "platform/dos/Console.h"
#include "platform/dos/Dos.h"
#include "platform/host/HostFiles.h"
#include "platform/test/MemoryDisk.h"
#include "platform/test/TestMachine.h"
#include "screen/Adapter.h"
#include "table/DbfStructure.h"
#include "tests/driver/DriverRun.h"

namespace {

// Checks the command line at three depths: whole program runs for the options, direct calls for
// ExpandPath and SplitPath, and ParseCommandLine alone behind the usual start-up. The direct calls
// need drives connected by hand, while the runs get theirs from the machine setup. Results are
// left in globals such as FullPath and TableFile, so the scan tests reset the program state before
// each run. A flag set after ParseCommandLine tells a scan that returned from one that ended the
// run.
template <typename Text>
std::string Str(const Text& text) {
    return std::string(reinterpret_cast<const char*>(text.chars), text.length);
}

// The title has 12 characters, and (80 - 12) / 2 gives the 34 blanks that centre it.
const std::string kTitleRow = std::string(34, ' ') + "STRUVU - 3.1";

// The colour screen's own outcome is that screen's business; the scan
// only has to take C as a known letter and open no table.
enum class Outcome { Usage, Info, ColourScreen };

struct OptionCase {
    std::vector<std::string> args;
    Outcome outcome;
    // A text here also marks the option as refused, which turns the expected exit code from 0 to
    // 2.
    const char* console;  // for the information screen: what the console wrote before it
};

TEST(CommandLineOptions, EndTheRunWhereTheScanMeetsThem) {
    const OptionCase cases[] = {
        {{}, Outcome::Usage, ""},
        {{"/I"}, Outcome::Info, ""},
        {{"-I"}, Outcome::Info, ""},
        {{"/i"}, Outcome::Info, ""},
        {{"-i"}, Outcome::Info, ""},
        {{"/C"}, Outcome::ColourScreen, ""},
        {{"-C"}, Outcome::ColourScreen, ""},
        {{"/c"}, Outcome::ColourScreen, ""},
        {{"-c"}, Outcome::ColourScreen, ""},
        {{"CUSTOMER", "/C"}, Outcome::ColourScreen, ""},
        {{"/X"}, Outcome::Info, "Incorrect Option: X\r\n"},
        {{"/x"}, Outcome::Info, "Incorrect Option: x\r\n"},
        {{"-#"}, Outcome::Info, "Incorrect Option: #\r\n"},
        {{"/XI"}, Outcome::Info, "Incorrect Option: X\r\n"},
        {{"/X", "/Y"}, Outcome::Info, "Incorrect Option: X\r\n"},
        {{"/IX"}, Outcome::Info, ""},
        {{"/"}, Outcome::Usage, ""},
        {{"-"}, Outcome::Usage, ""},
        {{"/", "-"}, Outcome::Usage, ""},
        {{"CUSTOMER", "/I"}, Outcome::Info, ""},
        {{"CUSTOMER", "/Q"}, Outcome::Info, "Incorrect Option: Q\r\n"},
        // A word of two dashes is reported whole, as typed; a slash's is letters still.
        {{"--jsn", "CUSTOMER"}, Outcome::Info, "Incorrect Option: --jsn\r\n"},
        {{"--JSONX"}, Outcome::Info, "Incorrect Option: --JSONX\r\n"},
        {{"--JSON", "CUSTOMER"}, Outcome::Info, "Incorrect Option: --JSON\r\n"},
        {{"--i"}, Outcome::Info, "Incorrect Option: --i\r\n"},
        {{"CUSTOMER", "--c", "/I"}, Outcome::Info, "Incorrect Option: --c\r\n"},
        {{"/I", "--jsn"}, Outcome::Info, ""},
        {{"/-X"}, Outcome::Info, "Incorrect Option: -\r\n"},
        {{"-X-"}, Outcome::Info, "Incorrect Option: X\r\n"},
    };
    MemoryFolderTree tree;
    tree.File("DATA/CUSTOMER.DBF", std::vector<std::uint8_t>(64, 0));
    for (const OptionCase& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += arg + " ";
        SCOPED_TRACE(shown);
        const TestMachineResult result = RunStruvu(SetupWith(tree, c.args));

        // The usage text and an incorrect option end with 2, the screens with 0.
        const bool refused = c.outcome == Outcome::Usage || c.console[0] != '\0';
        EXPECT_EQ(result.exit_code, refused ? 2 : 0);
        EXPECT_FALSE(TableFile.assigned);  // no table is opened
        EXPECT_EQ(DisplayPath.length, 0);
        if (c.outcome == Outcome::ColourScreen) {
            EXPECT_EQ(result.console_text.find("Incorrect Option"), std::string::npos);
            EXPECT_EQ(result.delay_ms, 0u);  // not the information screen
            continue;
        }
        EXPECT_EQ(result.cursor_start, 6);
        EXPECT_EQ(result.cursor_end, 7);
        if (c.outcome == Outcome::Usage) {
            EXPECT_EQ(result.console_text, kUsageText);
            EXPECT_EQ(result.delay_ms, 0u);
            EXPECT_EQ(result.cursor_column, 1);
            EXPECT_EQ(result.cursor_row, 7);
        } else {
            EXPECT_EQ(result.console_text, c.console);
            EXPECT_EQ(ScreenRow(result.screen, 1), kTitleRow);
            EXPECT_EQ(result.delay_ms, 1000u);
            EXPECT_EQ(result.cursor_column, 1);
            EXPECT_EQ(result.cursor_row, 24);
        }
    }
}

TEST(CommandLineOptions, UsageTextStandsOnTheScreenWithTheCursorUnderIt) {
    MemoryFolderTree tree;
    const TestMachineResult result = RunStruvu(SetupWith(tree, {}));
    std::string rows;
    for (int row = 1; row <= 8; ++row) rows += ScreenRow(result.screen, row) + "\n";
    EXPECT_EQ(rows,
              "Syntax : STRUVU filename[.DBF]\n"
              "(The \".DBF\" extension is assumed).\n"
              "\n"
              "Options :\n"
              "STRUVU /I - Information Screen.\n"
              "STRUVU /C - Color Configuration Screen.\n"
              "\n"
              "\n");
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.cursor_column, 1);
    EXPECT_EQ(result.cursor_row, 7);
    EXPECT_EQ(result.cursor_start, 6);
    EXPECT_EQ(result.cursor_end, 7);
}

// ---- Completing the name --------------------------------------------------

// The drives of the path cases: C: current with C:\DATA, D: with D:\WORK.
class PathCompletion : public ::testing::Test {
protected:
    void SetUp() override {
        ConnectDisk(MemoryDisk());
        ClearDrives();
        AddDrive('C', tree.Root().c_str(), ShortText<>("DATA"));
        AddDrive('D', tree.Root().c_str(), ShortText<>("WORK"));
        AddDrive('E', tree.Root().c_str(), ShortText<>());
        SetCurrentDrive('C');
    }
    MemoryFolderTree tree;
};

struct ExpandCase {
    const char* path;
    const char* expanded;
};

TEST_F(PathCompletion, ExpandPathCompletesAgainstTheCurrentDirectoryOfTheDrive) {
    const ExpandCase cases[] = {
        {"customer", "C:\\DATA\\CUSTOMER"},
        {"", "C:\\DATA\\"},
        {"\\cust", "C:\\CUST"},
        {"..\\sales\\cust.dat", "C:\\SALES\\CUST.DAT"},
        {"D:cust", "D:\\WORK\\CUST"},
        {"d:cust", "D:\\WORK\\CUST"},
        {"D:\\cust", "D:\\CUST"},
        {"E:cust", "E:\\CUST"},          // E:'s current directory is its root
        {"A:", "A:\\"},                  // DOS knows no drive A:
        {"Q:cust", "Q:\\CUST"},
        {".", "C:\\DATA"},
        {"..", "C:\\"},
        {"C:..", "C:\\"},
        {"..\\..\\..\\x", "C:\\X"},      // never above the root
        {"sub\\.\\t", "C:\\DATA\\SUB\\T"},
        {"a\\b\\..\\..\\c", "C:\\DATA\\C"},
        {"...\\.x\\x.", "C:\\DATA\\...\\.X\\X."},  // only . and .. are special
        {"C:\\DATA\\", "C:\\DATA\\"},
        {"c:\\data\\\\x", "C:\\DATA\\\\X"},
        // A network path names its own root, the server's share: no drive,
        // no current directory, ".." never above the share.
        {"\\\\server\\share\\t.dbf", "\\\\SERVER\\SHARE\\T.DBF"},
        {"\\\\srv\\tables\\sub\\..\\.\\t", "\\\\SRV\\TABLES\\T"},
        {"\\\\srv\\tables\\..\\..\\t", "\\\\SRV\\TABLES\\T"},
        {"\\\\srv\\tables\\sub\\..", "\\\\SRV\\TABLES\\"},  // the share's root folder
        {"\\\\srv\\tables\\.", "\\\\SRV\\TABLES\\"},
        {"\\\\srv\\tables", "\\\\SRV\\TABLES"},
        {"\\\\.\\nul", "\\\\.\\NUL"},  // a server of "." stays: the host refuses its devices
        {"\\\\..\\x\\t", "\\\\..\\X\\T"},
    };
    for (const ExpandCase& c : cases) {
        SCOPED_TRACE(c.path);
        bool directory_known = false;
        EXPECT_EQ(Str(ExpandPath(PathText(c.path), directory_known)), c.expanded);
        // DOS gives no current directory for a drive it does not know.
        const std::string path = c.path;
        EXPECT_EQ(directory_known, path.rfind("A:", 0) != 0 && path.rfind("Q:", 0) != 0);
    }
}

struct SplitCase {
    std::string path;
    std::string directory;
    const char* name;
    const char* extension;
};

// Nothing is cut to 8.3: on the host a cut name is another file.
TEST(SplitPath, SplitsAtTheLastBackslashOrColonAndTheFirstDotAndCutsNothing) {
    // With the drive and both backslashes this is 74 characters, which must come back whole as the
    // directory.
    const std::string long_folder = "C:\\" + std::string(70, 'F') + "\\";
    // The three parts joined together always give the path again. A dot inside a folder name is no
    // extension, as C:\A.B\CUST shows. The extension keeps its dot, so CUST. and CUST stay
    // distinct; the scan needs this to add .DBF to the second only.
    const SplitCase cases[] = {
        {"C:\\DATA\\CUST.DBF", "C:\\DATA\\", "CUST", ".DBF"},
        {"C:\\DATA\\", "C:\\DATA\\", "", ""},
        {"A:CUST", "A:", "CUST", ""},
        {"CUST", "", "CUST", ""},
        {"CUST.", "", "CUST", "."},
        {"CUST.TAR.GZ", "", "CUST", ".TAR.GZ"},
        {"C:\\A.B\\CUST", "C:\\A.B\\", "CUST", ""},
        {"C:\\DATA\\.DBF", "C:\\DATA\\", "", ".DBF"},
        {"CUSTOMERS.DBFX", "", "CUSTOMERS", ".DBFX"},
        {long_folder + "X.Y", long_folder, "X", ".Y"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.path);
        const SplitResult parts = SplitPath(PathText(c.path.c_str()));
        EXPECT_EQ(Str(parts.directory), c.directory);
        EXPECT_EQ(Str(parts.name), c.name);
        EXPECT_EQ(Str(parts.extension), c.extension);
    }
}

// A global, because the program passed to RunOnTestMachine is a plain function without arguments
// or result. Each test clears it before a run.
bool scan_returned = false;

void ScanProgram() {
    ConsoleStartUp();
    InitScreen();
    ParseCommandLine();
    CompleteTableName(1, FullPath);
    scan_returned = true;
}

struct ScanCase {
    const char* arg;
    const char* full_path;  // nullptr: the usage text, or the report
    const char* report = "";
};

TEST(ParseCommandLine, CompletesTheNameToTheFullPath) {
    const ScanCase cases[] = {
        {"customer", "C:\\DATA\\CUSTOMER.DBF"},
        {"..\\sales\\cust.dat", "C:\\SALES\\CUST.DAT"},
        {"\\cust", "C:\\CUST.DBF"},
        {"D:cust", "D:\\WORK\\CUST.DBF"},
        {"CUSTOMERS", "C:\\DATA\\CUSTOMERS.DBF"},  // never cut to 8.3
        {"CUST.DBFX", "C:\\DATA\\CUST.DBFX"},
        {"CUST.", "C:\\DATA\\CUST."},
        {".DBF", nullptr},
        // A name that is a folder, or ends as one, is reported as one; a
        // folder form of one that is not there is a path not found.
        {".", nullptr, "Error Reported #   5 Is A Folder : C:\\DATA\r\n"},
        {"C:\\DATA\\", nullptr, "Error Reported #   5 Is A Folder : C:\\DATA\r\n"},
        {"..", nullptr, "Error Reported #   5 Is A Folder : C:\\\r\n"},
        {"\\data", nullptr, "Error Reported #   5 Is A Folder : C:\\DATA\r\n"},
        {"C:\\NOPE\\", nullptr, "Error Reported #   3 Path Not Found : C:\\NOPE\\\r\n"},
        {"A:", nullptr, "Error Reported #   3 Path Not Found : A:\\\r\n"},
        // The table beside a folder of its name is the table.
        {"both", "C:\\DATA\\BOTH.DBF"},
    };
    MemoryFolderTree tree;
    tree.Folder("DATA/BOTH");
    tree.File("DATA/BOTH.DBF", std::vector<std::uint8_t>(64, 0));
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.arg);
        ResetProgramState();
        scan_returned = false;
        const TestMachineResult result = RunOnTestMachine(SetupWith(tree, {c.arg}), ScanProgram);
        const bool usage = c.full_path == nullptr && c.report[0] == '\0';
        EXPECT_EQ(result.exit_code, usage ? 2 : c.full_path == nullptr ? 1 : 0);
        if (c.full_path == nullptr) {
            EXPECT_FALSE(scan_returned);
            EXPECT_EQ(result.console_text, usage ? kUsageText : std::string(c.report));
        } else {
            EXPECT_TRUE(scan_returned);
            EXPECT_EQ(result.console_text, "");
            EXPECT_EQ(Str(FullPath), c.full_path);
        }
    }
}

// Every name is kept, in order, options and "--" among them taken as
// the scan meets them.
std::vector<std::string> completed;

void CompleteEveryName() {
    ConsoleStartUp();
    InitScreen();
    ParseCommandLine();
    completed.clear();
    for (int name = 1; name <= CommandLine.name_count; ++name) {
        CompleteTableName(name, FullPath);
        completed.push_back(Str(FullPath));
    }
}

TEST(ParseCommandLine, KeepsEveryNameInTheOrderGiven) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> names;
        bool json;
    };
    const Case cases[] = {
        {{"CUST", "sales"}, {"C:\\DATA\\CUST.DBF", "C:\\DATA\\SALES.DBF"}, false},
        {{"a", "/", "b", "-", "c"}, {"C:\\DATA\\A.DBF", "C:\\DATA\\B.DBF", "C:\\DATA\\C.DBF"}, false},
        {{"--json", "a"}, {"C:\\DATA\\A.DBF"}, true},
        {{"a", "--json"}, {"C:\\DATA\\A.DBF"}, true},
        // What holds a dot, a backslash, a colon or a second slash is no
        // option group.
        {{"-dash.dbf", "/x.dbf", "-d\\e", "/a/b"},
         {"C:\\DATA\\-DASH.DBF", "C:\\DATA\\/X.DBF", "C:\\DATA\\-D\\E.DBF", "C:\\DATA\\/A/B.DBF"}, false},
        // After "--" every argument is a name, "--json" and "--" too.
        {{"--", "-dash", "/I", "--json", "--"},
         {"C:\\DATA\\-DASH.DBF", "C:\\DATA\\/I.DBF", "C:\\DATA\\--JSON.DBF", "C:\\DATA\\--.DBF"}, false},
    };
    MemoryFolderTree tree;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " ...");
        ResetProgramState();
        const TestMachineResult result = RunOnTestMachine(SetupWith(tree, c.args), CompleteEveryName);
        EXPECT_EQ(result.console_text, "");
        EXPECT_EQ(completed, c.names);
        EXPECT_EQ(CommandLine.json, c.json);
    }
}

// Whole paths, up to the 4095 characters the host takes; a completion
// that cannot be the path meant is reported, and no file is looked for.
TEST(ParseCommandLine, KeepsPathsWholeAndReportsOnesThatCannotBe) {
    std::string folders;
    for (int i = 0; i < 40; ++i) folders += "\\FOLDER789";  // 400 characters
    const std::string longest = "C:" + std::string(kPathMost - 2 - 6, 'X').replace(0, 1, "\\") + "\\T.DBF";
    ASSERT_EQ(longest.size(), kPathMost);
    const std::string too_long = "C:\\" + std::string(kPathMost, 'Y');
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<TestDrive> drives;
        std::string full_path;
        std::string console;
    };
    MemoryFolderTree tree;
    const std::vector<TestDrive> data{tree.Drive('C', "DATA")};
    const std::vector<TestDrive> deep{{'C', tree.Root(), std::string(kPathMost + 1, 'D')}};
    const Case cases[] = {
        {"a folder of 400 characters, whole", {folders + "\\customers"}, data,
         "C:" + folders + "\\CUSTOMERS.DBF", ""},
        {"a path of 4095 characters", {longest}, data, longest, ""},
        {"one character more", {longest + "X"}, data, longest.substr(0, kPathMost),
         "Error Reported #   3 Path Not Found : " + longest.substr(0, kPathMost) + "\r\n"},
        {"a name far longer than a path", {too_long}, data, too_long.substr(0, kPathMost),
         "Error Reported #   3 Path Not Found : " + too_long.substr(0, kPathMost) + "\r\n"},
        {"completed against a directory that fills a path", {"cust"}, deep, "C:\\" + std::string(kPathMost - 3, 'D'),
         "Error Reported #   3 Path Not Found : C:\\" + std::string(kPathMost - 3, 'D') + "\r\n"},
        {"a drive DOS gives no directory for", {"Q:cust"}, data, "Q:\\CUST.DBF",
         "Error Reported #   3 Path Not Found : Q:\\CUST.DBF\r\n"},
        {"no name still asks for the usage text", {}, deep, "", kUsageText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProgramState();
        scan_returned = false;
        TestMachineSetup setup = SetupWith(tree, c.args);
        setup.drives = c.drives;
        const TestMachineResult result = RunOnTestMachine(setup, ScanProgram);
        EXPECT_EQ(result.console_text, c.console);
        EXPECT_EQ(scan_returned, c.console.empty());
        if (!c.full_path.empty()) {
            EXPECT_EQ(Str(FullPath), c.full_path);
        }
        EXPECT_FALSE(TableFile.assigned);
    }
}

// A command line that did not reach the program whole: every name that
// came is completed as it was given (each came whole), and the run ends
// saying that the rest were not taken; with none that came, that alone.
TEST(ParseCommandLine, ListsTheNamesThatCameAndSaysTheRestWereNotTaken) {
    MemoryFolderTree tree;
    const std::string not_taken = "Command Line Too Long : the names that did not fit were not taken\r\n";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::size_t names;  // completed, each of a 1000-character name
    } const cases[] = {
        {"forty names of 1000 characters: 32 fit", std::vector<std::string>(40, std::string(1000, 'a')), 32},
        {"one name longer than the tail", {std::string(40000, 'a')}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetProgramState();
        const TestMachineResult result = RunStruvu(SetupWith(tree, c.args));
        EXPECT_EQ(CommandLine.name_count, static_cast<int>(c.names));
        EXPECT_TRUE(result.console_text.ends_with(not_taken)) << result.console_text.substr(0, 200);
        EXPECT_EQ(result.console_text.find("Syntax"), std::string::npos);
        EXPECT_EQ(result.exit_code, 1);
        // Each name that came was looked for, whole: reported as not there.
        std::size_t reports = 0;
        const std::string report = "Error Reported #   3 Path Not Found : C:\\DATA\\" + std::string(1000, 'A') + ".DBF";
        for (std::size_t at = result.console_text.find(report); at != std::string::npos;
             at = result.console_text.find(report, at + 1)) {
            ++reports;
        }
        EXPECT_EQ(reports, c.names);
    }
}

}  // namespace
