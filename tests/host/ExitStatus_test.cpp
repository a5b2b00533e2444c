// The program as a script sees it: for each way a run ends, the exit
// status and what reaches standard output and standard error, with the
// output piped, in a file, on a full disk or closed, and with standard
// error sent where the output goes (2>&1).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/BuiltProgram.h"
#include "tests/support/ChildRun.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/Shell.h"
#include "tools/TableWriter.h"

namespace {

// A table of one-line shell scripts is run against the built program, and both streams and the
// exit status of each are compared with what its row expects. One scratch folder holds the tables
// the rows read and must be filled before the first run. For each row Replaced puts the program's
// path into the script, RunProgram hands that to /bin/sh, and Matches judges standard output,
// whole or by its start.
const std::string kUsage =
    "Syntax : STRUVU filename[.DBF]\n"
    "(The \".DBF\" extension is assumed).\n"
    "\n"
    "Options :\n"
    "STRUVU /I - Information Screen.\n"
    "STRUVU /C - Color Configuration Screen.\n";

constexpr const char* kFrameTop = "╓──────";
// Writes to /dev/full fail with ENOSPC; the words after the last colon are the C library's text
// for that error.
constexpr const char* kFullDisk = "struvu: cannot write the output: No space left on device\n";

struct StreamCase {
    const char* what;
    std::string script;  // for sh -c: {B} the built program, in the scratch folder
    std::string out;     // standard output; ending in "..." only its start
    std::string err;     // standard error, whole
    int status;
};

// An expectation ending in "..." asks for its start and at least one character more: "Usage..."
// needs "Usage" and a sixth character. "..." alone accepts any output but an empty one.
bool Matches(const std::string& shown, const std::string& expected) {
    const std::string more = "...";
    if (expected.size() >= more.size() && expected.ends_with(more)) {
        return shown.starts_with(expected.substr(0, expected.size() - more.size())) &&
               shown.size() > expected.size() - more.size();
    }
    return shown == expected;
}

// The search resumes behind the inserted text, so a replacement that itself contains the pattern
// is not expanded again. The pattern must not be empty, since find would match it at every
// position and the loop would not end.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST(ExitStatus, StatusAndStreamsForEveryWayOut) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.HostPath().empty());
    TableLayout customer;
    customer.fields = CustomerFields();
    folder.Write("customer.dbf", customer);
    TableLayout hundred;
    hundred.fields = NumberedFields(100);
    folder.Write("flds100.dbf", hundred);
    TableLayout cut = hundred;
    cut.truncate_at = 32 + 32 * 50;  // the header and 50 descriptors of 100
    folder.Write("cut100.dbf", cut);
    folder.Folder("sub.dbf");

    const std::string missing =
        "Error Reported #   2 File Not Found : " + folder.DosPath("NOSUCH.DBF") + "\n";
    const std::string info_top = std::string(34, ' ') + "STRUVU - 3.1\n...";
    const StreamCase cases[] = {
        {"a table listed whole", "{B} customer", std::string(kFrameTop) + "...", "", 0},
        {"the listing ended at its first prompt", "printf '\\033' | {B} flds100",
         std::string(kFrameTop) + "...", "", 0},
        // Its finding goes to standard error too, behind the table's path.
        {"a table cut off, ended at its first prompt", "printf '\\033' | {B} cut100",
         std::string(kFrameTop) + "...", folder.DosPath("CUT100.DBF") + ": File ends before field 51\n", 1},
        {"the information screen", "{B} /I", info_top, "", 0},
        {"the colour screen with nobody to answer", "{B} /C < /dev/null", "...", "", 0},
        {"a missing table", "{B} nosuch", missing, missing, 1},
        {"a folder named like a table", "{B} sub",
         "Error Reported #   5 Is A Folder : " + folder.DosPath("SUB.DBF") + "\n",
         "Error Reported #   5 Is A Folder : " + folder.DosPath("SUB.DBF") + "\n", 1},
        {"no file name: the usage text", "{B}", kUsage, kUsage, 2},
        {"an incorrect option, then the information screen", "{B} /x",
         "Incorrect Option: x\n" + info_top, "Incorrect Option: x\n", 2},
        {"--help with one dash is a DOS option group", "{B} -help",
         "Incorrect Option: h\n" + info_top, "Incorrect Option: h\n", 2},
        {"standard error where the output goes: the report once", "{B} nosuch 2>&1", missing, "", 1},
        {"the output in a file: the report there and on standard error",
         "{B} nosuch > out.txt; s=$?; cat out.txt; exit $s", missing, missing, 1},
        {"the listing onto a full disk", "{B} customer > /dev/full", "", kFullDisk, 1},
        {"JSON of two tables onto a full disk: said once", "{B} --json customer flds100 > /dev/full", "",
         kFullDisk, 1},
        {"a report onto a full disk", "{B} nosuch > /dev/full", "", missing + kFullDisk, 1},
        {"the listing with standard output closed", "{B} customer >&-", "",
         "struvu: cannot write the output: Bad file descriptor\n", 1},
        {"a missing table with standard input and error closed", "{B} nosuch <&- 2>&-", missing, "", 1},
        {"--help", "{B} --help", "Usage: struvu filename[.DBF] ... list the structure...", "", 0},
        {"--version beside a table's name", "{B} customer --version",
         "STRUVU 3.1\nbuild " STRUVU_BUILD_VERSION "\n", "", 0},
        {"--version onto a full disk", "{B} --version > /dev/full", "", kFullDisk, 1},
        {"--help after -- is a table's name", "{B} -- --help",
         "Error Reported #   2 File Not Found : " + folder.DosPath("--HELP.DBF") + "\n",
         "Error Reported #   2 File Not Found : " + folder.DosPath("--HELP.DBF") + "\n", 1},
        {"--version after -- is a table's name", "{B} customer -- --version", std::string(kFrameTop) + "...",
         "Error Reported #   2 File Not Found : " + folder.DosPath("--VERSION.DBF") + "\n", 1},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.what);
        ChildRun run;
        run.program = "/bin/sh";
        run.working_directory = folder.HostPath();
        run.arguments = {"-c", Replaced(c.script, "{B}", ShellWord(BuiltProgram()))};
        run.input = InputKind::DevNull;
        const ChildOutcome outcome = RunProgram(run);
        EXPECT_TRUE(Matches(outcome.out, c.out)) << outcome.out.substr(0, 400);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.exit_code, c.status);
    }
}

// A reader that goes away (head -1 once it has its line) ends the run as
// it ends the host's own tools: by SIGPIPE, with no message, every time.
// So that the reader is gone before the program writes again, the key that
// turns the first page is typed only once head has ended and nothing holds
// the pipe's reading end any more.
TEST(ExitStatus, AReaderThatWentAwayEndsTheRunQuietlyEveryTime) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.HostPath().empty());
    TableLayout hundred;
    hundred.fields = NumberedFields(100);
    folder.Write("flds100.dbf", hundred);
    const std::string script =
        "mkfifo keys gone\n"
        "for run in $(seq 50); do\n"
        "  ( read _ < gone; printf ' ' ) > keys &\n"
        "  { {B} flds100 < keys 2>>err; echo $? >> statuses; } | { head -1 >> lines; exec 0<&-; : > gone; }\n"
        "  wait\n"
        "done\n"
        "sort statuses | uniq -c | sed 's/^ *//'; sort lines | uniq -c | sed 's/^ *//'; cat err\n";
    ChildRun run;
    run.program = "/bin/bash";
    run.working_directory = folder.HostPath();
    run.arguments = {"-c", Replaced(script, "{B}", ShellWord(BuiltProgram()))};
    run.input = InputKind::DevNull;
    const ChildOutcome outcome = RunProgram(run);
    std::string frame_top = "╓";
    for (int i = 0; i < 78; ++i) frame_top += "─";
    frame_top += "╖";
    EXPECT_EQ(outcome.out, "50 141\n50 " + frame_top + "\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exit_code, 0);
}

}  // namespace
