// The whole program on real host files: each case runs StruvuMain through
// RunOnHost in a child process, in a working directory of a temporary tree
// that holds long names, names differing only in case, blanks, dots, plus
// signs, letters outside ASCII, deep folders, symbolic links, a FIFO, a
// folder named like a table and a working directory that goes away. For
// each: the argument as the program sees it, the FullPath it completes and
// what it shows.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HostFolders.h"
#include "HostTree.h"
#include "driver/Program.h"
#include "run/Run.h"
#include "platform/dos/Dos.h"
#include "platform/host/Host.h"
#include "platform/host/HostFiles.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Unprivileged.h"
#include "tools/TableWriter.h"

namespace {

using hostnames_test::FrameShows;
using hostnames_test::FramedPath;
using hostnames_test::HostTree;
using hostnames_test::Outcome;
using hostnames_test::Shown;

enum class Gone { No, BeforeStart, DuringRun };

struct HostRun {
    int exit_code = -1;
    std::string output;     // standard output: console lines and the pages
    std::string argument;   // ArgText(1), shown as UTF-8
    std::string full_path;  // FullPath at the end, shown as UTF-8
    std::uint64_t folder_reads = 0;  // host folders read in the run
};

std::string removed_during_run;  // the child's working directory, taken away once the run began

void RemoveWorkingDirectoryThenRun() {
    rmdir(removed_during_run.c_str());
    StruvuMain();
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    return text;
}

// What the child reports once its run has ended: the argument, the path
// and the folders read, a line each.
std::uint64_t reads_before = 0;
int report_fd = -1;
void WriteReport() {
    const std::string report = Shown(ArgText(1)) + "\n" + Shown(FullPath) + "\n" +
                               std::to_string(HostFolderReads() - reads_before) + "\n";
    if (write(report_fd, report.data(), report.size()) < 0) _exit(92);
}

// The program run by RunOnHost in a child whose working directory is
// working (removed before or during the run when gone says so), standard
// input empty, standard output read back. A child that blocks is ended by
// an alarm and gives exit code -1.
HostRun RunOnHostIn(const std::string& working, std::vector<std::string> args, Gone gone) {
    int output_pipe[2];
    int report_pipe[2];
    if (pipe(output_pipe) != 0 || pipe(report_pipe) != 0) std::abort();
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(20);
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, 0);
        dup2(output_pipe[1], 1);
        close(output_pipe[0]);
        close(report_pipe[0]);
        if (chdir(working.c_str()) != 0) _exit(90);
        if (gone == Gone::BeforeStart && rmdir(working.c_str()) != 0) _exit(91);
        removed_during_run = working;
        ResetProgramState();
        std::vector<char*> argv;
        static char name[] = "struvu";
        argv.push_back(name);
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        reads_before = HostFolderReads();
        report_fd = report_pipe[1];
        // The run ends the process: the report is written on the way out.
        std::atexit(WriteReport);
        _exit(RunOnHost(static_cast<int>(argv.size() - 1), argv.data(),
                        gone == Gone::DuringRun ? RemoveWorkingDirectoryThenRun : StruvuMain));
    }
    close(output_pipe[1]);
    close(report_pipe[1]);
    HostRun run;
    run.output = ReadAll(output_pipe[0]);
    const std::string report = ReadAll(report_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::size_t line_end = report.find('\n');
    const std::size_t path_end = report.find('\n', line_end + 1);
    if (line_end != std::string::npos && path_end != std::string::npos) {
        run.argument = report.substr(0, line_end);
        run.full_path = report.substr(line_end + 1, path_end - line_end - 1);
        run.folder_reads = std::strtoull(report.c_str() + path_end + 1, nullptr, 10);
    }
    return run;
}

class HostRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tree = new HostTree;
        const HostTree& t = *tree;
        t.Table("Customers_2024.dbf", 5);
        t.Table("Customers_2025.dbf", 1);
        t.Table("CUST.DBF", 3);
        t.Table("Cust.dbf", 2);  // the same name but for case
        t.Table("My Tables/x.dbf", 4);
        t.Table("v1.2.dbf", 6);
        t.Table("a+b.dbf", 7);
        t.Table("Données/é.dbf", 8);
        t.Table("日本.dbf", 9);
        t.Table("noext", 12);
        // Five folders of eight under DEEP make a directory of 66
        // characters; a sixth passes the 67 a DOS directory may have.
        t.Table("deep/folder01/folder02/folder03/folder04/folder05/t.dbf", 10);
        t.Table("deep/folder01/folder02/folder03/folder04/folder05/folder06/t.dbf", 11);
        t.Link("link.dbf", "Customers_2024.dbf");
        t.Link("linkdir", "My Tables");
        t.Link("dangling.dbf", "nowhere.dbf");
        t.Link("loop.dbf", "loop.dbf");
        t.Link("loopdir", "loopdir");
        t.Fifo("pipe.dbf");
        t.Folder("X.DBF");
        t.Folder("work");
        t.Folder("Gone Folder");
    }
    static void TearDownTestSuite() {
        delete tree;
        tree = nullptr;
    }
    static HostTree* tree;
};

HostTree* HostRunTest::tree = nullptr;

TEST_F(HostRunTest, HostNamesReachTheTables) {
    struct Case {
        const char* name;
        std::string working;  // relative to the tree; "/" for the host's root
        std::vector<std::string> args;  // {R}: the tree's host path
        Gone gone;
        const char* argument;    // what the program sees ({R}: the tree's DOS form)
        const char* full_path;
        const char* outcome;
    };
    const Case cases[] = {
        {"a long name", "", {"Customers_2024.dbf"}, Gone::No,
         "CUSTOMERS_2024.DBF", "{R}\\CUSTOMERS_2024.DBF", "listed: 5 fields"},
        {"another of the same six letters", "", {"Customers_2025.dbf"}, Gone::No,
         "CUSTOMERS_2025.DBF", "{R}\\CUSTOMERS_2025.DBF", "listed: 1 fields"},
        {"a long name by its alias", "", {"CUSTOM~1.DBF"}, Gone::No,
         "CUSTOM~1.DBF", "{R}\\CUSTOM~1.DBF", "listed: 5 fields"},
        {"an absolute host path", "/", {"{R}/Customers_2024.dbf"}, Gone::No,
         "{R}\\CUSTOMERS_2024.DBF", "{R}\\CUSTOMERS_2024.DBF", "listed: 5 fields"},
        {"names that differ only in case: the upper-case one first in byte order", "",
         {"CUST.DBF"}, Gone::No, "CUST.DBF", "{R}\\CUST.DBF", "listed: 3 fields"},
        {"names that differ only in case: the other one by its alias (its own upper-cased names the first)", "",
         {"Cust.dbf"}, Gone::No,
         "CUST~1.DBF", "{R}\\CUST~1.DBF", "listed: 2 fields"},
        {"a case no entry has: the first in byte order", "", {"cust"}, Gone::No,
         "cust", "{R}\\CUST.DBF", "listed: 3 fields"},
        {"a folder with a blank", "", {"My Tables/x.dbf"}, Gone::No,
         "MY TABLES\\X.DBF", "{R}\\MY TABLES\\X.DBF", "listed: 4 fields"},
        {"the extension assumed behind a host path", "", {"My Tables/x"}, Gone::No,
         "MY TABLES\\X.DBF", "{R}\\MY TABLES\\X.DBF", "listed: 4 fields"},
        {"a name with two dots", "", {"v1.2.dbf"}, Gone::No,
         "V1.2.DBF", "{R}\\V1.2.DBF", "listed: 6 fields"},
        {"a name with a plus sign", "", {"./a+b.dbf"}, Gone::No,
         ".\\A+B.DBF", "{R}\\A+B.DBF", "listed: 7 fields"},
        {"letters of code page 437 stay themselves", "", {"Données/é.dbf"}, Gone::No,
         "DONNéES\\é.DBF", "{R}\\DONNéES\\é.DBF", "listed: 8 fields"},
        {"letters code page 437 lacks: only the alias", "", {"日本.dbf"}, Gone::No,
         "~1.DBF", "{R}\\~1.DBF", "listed: 9 fields"},
        {"a table without an extension, named with its dot", "", {"noext."}, Gone::No,
         "NOEXT.", "{R}\\NOEXT.", "listed: 12 fields"},
        {"from a folder below, with ..", "My Tables", {"../Customers_2025.dbf"}, Gone::No,
         "..\\CUSTOMERS_2025.DBF", "{R}\\CUSTOMERS_2025.DBF", "listed: 1 fields"},
        {"a directory of 66 characters", "", {"deep/folder01/folder02/folder03/folder04/folder05/t.dbf"},
         Gone::No, "DEEP\\FOLDER01\\FOLDER02\\FOLDER03\\FOLDER04\\FOLDER05\\T.DBF",
         "{R}\\DEEP\\FOLDER01\\FOLDER02\\FOLDER03\\FOLDER04\\FOLDER05\\T.DBF",
         "listed: 10 fields"},
        {"a directory deeper than 67 characters", "",
         {"deep/folder01/folder02/folder03/folder04/folder05/folder06/t.dbf"}, Gone::No,
         "DEEP\\FOLDER01\\FOLDER02\\FOLDER03\\FOLDER04\\FOLDER05\\FOLDER06\\T.DBF",
         "{R}\\DEEP\\FOLDER01\\FOLDER02\\FOLDER03\\FOLDER04\\FOLDER05\\FOLDER06\\T.DBF",
         "listed: 11 fields"},
        {"a link to a file", "", {"link.dbf"}, Gone::No,
         "LINK.DBF", "{R}\\LINK.DBF", "listed: 5 fields"},
        {"a link to a folder", "", {"linkdir/x.dbf"}, Gone::No,
         "LINKDIR\\X.DBF", "{R}\\LINKDIR\\X.DBF", "listed: 4 fields"},
        {"a link that leads nowhere", "", {"dangling.dbf"}, Gone::No,
         "DANGLING.DBF", "{R}\\DANGLING.DBF", "Error Reported #   2 File Not Found : {R}\\DANGLING.DBF"},
        {"a link to itself", "", {"loop.dbf"}, Gone::No,
         "LOOP.DBF", "{R}\\LOOP.DBF", "Error Reported #   2 File Not Found : {R}\\LOOP.DBF"},
        {"a folder that is a link to itself", "", {"loopdir/x.dbf"}, Gone::No,
         "LOOPDIR\\x.dbf", "{R}\\LOOPDIR\\X.DBF", "Error Reported #   3 Path Not Found : {R}\\LOOPDIR\\X.DBF"},
        {"a FIFO is refused and never waited on", "", {"pipe.dbf"}, Gone::No,
         "PIPE.DBF", "{R}\\PIPE.DBF", "Error Reported #   5 Access Denied : {R}\\PIPE.DBF"},
        {"a folder named like a table", "", {"X.DBF"}, Gone::No,
         "X.DBF", "{R}\\X.DBF", "Error Reported #   5 Is A Folder : {R}\\X.DBF"},
        {"a device, named without its dot", "", {"/dev/null"}, Gone::No,
         "C:\\DEV\\NULL.", "C:\\DEV\\NULL.", "Error Reported #   5 Access Denied : C:\\DEV\\NULL."},
        {"a device named with its dot", "", {"/dev/null."}, Gone::No,
         "C:\\DEV\\NULL.", "C:\\DEV\\NULL.", "Error Reported #   5 Access Denied : C:\\DEV\\NULL."},
        {"a read the device fails", "/", {"/proc/self/mem."}, Gone::No,
         "C:\\PROC\\SELF\\MEM.", "C:\\PROC\\SELF\\MEM.",
         "Error Reported # 100 Disk Read Error : C:\\PROC\\SELF\\MEM."},
        {"a missing folder on the way", "", {"{R}/nope/x.dbf"}, Gone::No,
         "{R}\\nope\\x.dbf", "{R}\\NOPE\\X.DBF", "Error Reported #   3 Path Not Found : {R}\\NOPE\\X.DBF"},
        {"another drive", "", {"D:cust"}, Gone::No,
         "D:cust", "D:\\CUST.DBF", "Error Reported #   3 Path Not Found : D:\\CUST.DBF"},
        {"an option group that looks like a folder", "", {"/I"}, Gone::No,
         "/I", "", "information screen"},
        {"a working directory removed before the start", "work", {"cust"}, Gone::BeforeStart,
         "cust", "{R}\\WORK\\CUST.DBF", "Error Reported #   3 Path Not Found : {R}\\WORK\\CUST.DBF"},
        {"a working directory of a long name removed before the start", "Gone Folder", {"cust"},
         Gone::BeforeStart, "cust", "{R}\\GONE FOLDER\\CUST.DBF",
         "Error Reported #   3 Path Not Found : {R}\\GONE FOLDER\\CUST.DBF"},
        {"a working directory removed under the running program", "work", {"cust"}, Gone::DuringRun,
         "cust", "{R}\\WORK\\CUST.DBF", "Error Reported #   3 Path Not Found : {R}\\WORK\\CUST.DBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.gone != Gone::No) tree->Folder(c.working);  // again, for a run that took it away
        std::vector<std::string> args;
        for (const std::string& arg : c.args) {
            args.push_back(arg.rfind("{R}", 0) == 0 ? tree->HostPath() + arg.substr(3) : arg);
        }
        const std::string working = c.working == "/" ? "/" : tree->HostPath(c.working);
        const HostRun run = RunOnHostIn(working, args, c.gone);
        EXPECT_EQ(run.argument, tree->WithRoot(c.argument));
        EXPECT_EQ(run.full_path, tree->WithRoot(c.full_path));
        EXPECT_EQ(Outcome(run.output), tree->WithRoot(c.outcome));
        if (Outcome(run.output).rfind("listed", 0) == 0) {
            EXPECT_TRUE(FrameShows(FramedPath(run.output), run.full_path)) << FramedPath(run.output);
        }
        // A report is a table not listed.
        EXPECT_EQ(run.exit_code, Outcome(run.output).rfind("Error Reported", 0) == 0 ? 1 : 0);
    }
}

// The working directory's folders, the argument's and the open's are the
// same folders: each is read from the host once in the run.
TEST_F(HostRunTest, EachFolderOnTheWayIsReadOnce) {
    const HostRun run = RunOnHostIn(tree->HostPath("deep/folder01/folder02/folder03/folder04/folder05"),
                                    {"../folder05/./t.dbf"}, Gone::No);
    ASSERT_EQ(Outcome(run.output), "listed: 10 fields");
    // "/", "/tmp", the tree, DEEP and FOLDER01 to FOLDER05.
    EXPECT_EQ(run.folder_reads, 9u);
}

// As a user without privileges (nobody, in a child, when the suite runs as
// root, who may read every file and list every folder).
TEST_F(HostRunTest, PermissionsTheUserLacks) {
    tree->Table("locked.dbf", 1);
    chmod(tree->HostPath("locked.dbf").c_str(), 0);
    // A folder that may be searched but not listed: no short names there,
    // names as the command line gave them, as written or in lower case.
    tree->Table("sealed/cust.dbf", 13);
    tree->Table("sealed/Mixed.dbf", 14);
    chmod(tree->HostPath("sealed").c_str(), 0311);
    struct Case {
        const char* name;
        const char* argument;
        const char* full_path;
        const char* outcome;
        int exit_code;
    } const cases[] = {
        {"a file the user may not read", "locked.dbf", "{R}\\LOCKED.DBF",
         "Error Reported #   5 Access Denied : {R}\\LOCKED.DBF", 1},
        {"a lower-case name in a folder the user may not list", "sealed/cust.dbf",
         "{R}\\SEALED\\CUST.DBF", "listed: 13 fields", 0},
        // Named as the host has it, it is reached by that name.
        {"a mixed-case name there, as the host has it", "sealed/Mixed.dbf", "{R}\\SEALED\\MIXED.DBF",
         "listed: 14 fields", 0},
        {"the same, the extension assumed", "sealed/Mixed", "{R}\\SEALED\\MIXED.DBF", "listed: 14 fields", 0},
        {"a mixed-case name in another case cannot be found", "sealed/MIXED.dbf", "{R}\\SEALED\\MIXED.DBF",
         "Error Reported #   2 File Not Found : {R}\\SEALED\\MIXED.DBF", 1},
    };
    RunUnprivileged({tree->HostPath()}, [&cases] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const HostRun run = RunOnHostIn(tree->HostPath(), {c.argument}, Gone::No);
            EXPECT_EQ(run.full_path, tree->WithRoot(c.full_path));
            EXPECT_EQ(Outcome(run.output), tree->WithRoot(c.outcome));
            EXPECT_EQ(run.exit_code, c.exit_code);
        }
    });
}

}  // namespace
