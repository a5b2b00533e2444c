// The built struvu.exe run as a user runs it, its standard streams piped:
// the listing as 25 lines, paging by piped keys, the exit statuses and the
// messages on standard error, and colours saved into a copy of the program.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/WideText.h"
#include "platform/windows/WindowsPaths.h"
#include "tests/support/ProgramRun.h"

namespace {

struct ExeRun {
    DWORD exit_code = 0;
    std::string out;
    std::string err;
};

// A tree path ("/work/x", as the build names its files under Wine) or a
// Windows path, as Windows takes it.
std::string WindowsForm(const std::string& path) {
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    char out[MAX_PATH * 4];
    return WindowsPathOf(path.c_str(), current[0], out, sizeof out) ? std::string(out) : path;
}

std::wstring Wide(const std::string& utf8) {
    std::vector<wchar_t> wide(utf8.size() + 1);
    WideFromUtf8(utf8.c_str(), wide.data(), wide.size());
    return wide.data();
}

void ReadAll(HANDLE from, std::string& into) {
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(from, chunk, sizeof chunk, &got, nullptr) != 0 && got > 0) into.append(chunk, got);
}

// Runs the program with the arguments (each quoted), keys on standard input.
ExeRun RunExe(const std::string& program, const std::vector<std::string>& args, const std::string& keys) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE in_read, in_write, out_read, out_write, err_read, err_write;
    EXPECT_TRUE(CreatePipe(&in_read, &in_write, &inherit, 0));
    EXPECT_TRUE(CreatePipe(&out_read, &out_write, &inherit, 0));
    EXPECT_TRUE(CreatePipe(&err_read, &err_write, &inherit, 0));
    SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    std::wstring command = L"\"" + Wide(WindowsForm(program)) + L"\"";
    for (const std::string& arg : args) command += L" \"" + Wide(arg) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_read;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    CloseHandle(in_read);
    CloseHandle(out_write);
    CloseHandle(err_write);
    ExeRun run;
    if (!started) {
        ADD_FAILURE() << "cannot start " << WindowsForm(program);
        CloseHandle(in_write);
        CloseHandle(out_read);
        CloseHandle(err_read);
        return run;
    }
    std::thread out_reader(ReadAll, out_read, std::ref(run.out));
    std::thread err_reader(ReadAll, err_read, std::ref(run.err));
    DWORD written = 0;
    if (!keys.empty()) WriteFile(in_write, keys.data(), static_cast<DWORD>(keys.size()), &written, nullptr);
    CloseHandle(in_write);
    WaitForSingleObject(process.hProcess, INFINITE);
    out_reader.join();
    err_reader.join();
    GetExitCodeProcess(process.hProcess, &run.exit_code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(out_read);
    CloseHandle(err_read);
    return run;
}

ExeRun RunStruvuExe(const std::vector<std::string>& args, const std::string& keys = "") {
    return RunExe(STRUVU_BINARY, args, keys);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char ch : text) {
        if (ch == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += ch;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

const std::string kCustomerPicture[] = {
    "╓──────────────────────────────────────────────────────────────────────────────╖",
    "",  // the path: the checkout's own
    "╟──────────────────────────────────────────────────────────────────────────────╢",
    "║ Fields :   5  Records :        987  Record Length :  87  Updated :  3/ 7/89  ║",
    "╟──────────────────────────────────────╥╥──────────────────────────────────────╢",
    "║ Field Name              Type Len Dec ║║ Field Name              Type Len Dec ║",
    "╟──────────────────────────────────────╫╫──────────────────────────────────────╢",
    "║ NAME                     C    30  0  ║║                                      ║",
    "║ CITY                     C    20  0  ║║                                      ║",
    "║ BALANCE                  N    10  2  ║║                                      ║",
    "║ SINCE                    D     8  0  ║║                                      ║",
    "║ ACTIVE                   L     1  0  ║║                                      ║",
};

TEST(BuiltProgram, ListingPipedAsTwentyFiveLinesWithTreeAndWindowsPaths) {
    const std::string tree_form = std::string(STRUVU_SAMPLES) + "/customer";
    std::string windows_form = WindowsForm(tree_form);
    for (const std::string& argument : {tree_form, windows_form}) {
        SCOPED_TRACE(argument);
        const ExeRun run = RunStruvuExe({argument});
        EXPECT_EQ(run.exit_code, 0u);
        EXPECT_EQ(run.err, "");
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 25u);
        for (std::size_t row = 0; row < std::size(kCustomerPicture); ++row) {
            if (row == 1) {
                EXPECT_EQ(lines[row].rfind("║ File : C:\\", 0), 0u) << lines[row];
                EXPECT_NE(lines[row].find("\\SAMPLES\\CUSTOMER.DBF "), std::string::npos) << lines[row];
                continue;
            }
            EXPECT_EQ(lines[row], kCustomerPicture[row]) << "row " << row + 1;
        }
        EXPECT_EQ(lines[23].rfind("╙", 0), 0u);  // the frame ends on row 24, row 25 is blank
        EXPECT_EQ(lines[24], "");
    }
}

struct StatusCase {
    std::vector<std::string> args;
    DWORD exit_code;
    const char* out_has;
    const char* err_has;
    const char* why;
};

TEST(BuiltProgram, ExitStatusesAndMessagesOnStandardError) {
    const StatusCase cases[] = {
        {{"NOSUCH"}, 1, "Error Reported #   2 File Not Found : C:\\", "Error Reported #   2 File Not Found", "a table that is not there"},
        {{"nofolder\\x.dbf"}, 1, "Error Reported #   3 Path Not Found : C:\\", "NOFOLDER\\X.DBF", "a folder that is not there, written with backslashes"},
        {{}, 2, "Syntax : STRUVU filename[.DBF]", "Syntax : STRUVU filename[.DBF]", "the usage text"},
        {{"/X"}, 2, "Incorrect Option: X", "Incorrect Option: X", "an incorrect option"},
        {{"/I"}, 0, "The Colorful DBase Structure Listing Program", "", "the information screen"},
        {{"--version"}, 0, "STRUVU 3.1", "", "the host's own option"},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.why);
        const ExeRun run = RunStruvuExe(c.args);
        EXPECT_EQ(run.exit_code, c.exit_code);
        EXPECT_NE(run.out.find(c.out_has), std::string::npos) << run.out;
        if (c.err_has[0] == '\0') {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_NE(run.err.find(c.err_has), std::string::npos) << run.err;
        }
    }
}

TEST(BuiltProgram, PipedKeysTurnPagesAndEscEnds) {
    const std::string table = std::string(STRUVU_SAMPLES) + "/flds100";
    struct PagingCase {
        std::string keys;
        const char* last_shown;
        const char* never_shown;
        const char* why;
    };
    const PagingCase cases[] = {
        {"", "FIELD097", nullptr, "no keys: the listing goes on to its last page"},
        {" \x1b", "FIELD033", "FIELD065", "a space turns the page, Esc ends at the second prompt"},
        {"\x1b[B\x1b", "FIELD033", "FIELD065", "Down, an extended key, turns it too"},
        {"\x03", "FIELD001", "FIELD033", "Ctrl-C at a prompt ends the listing"},
    };
    for (const PagingCase& c : cases) {
        SCOPED_TRACE(c.why);
        const ExeRun run = RunStruvuExe({table}, c.keys);
        EXPECT_EQ(run.exit_code, 0u);
        EXPECT_NE(run.out.find(c.last_shown), std::string::npos);
        if (c.never_shown != nullptr) {
            EXPECT_EQ(run.out.find(c.never_shown), std::string::npos);
        }
    }
}

std::vector<char> Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(BuiltProgram, ColoursSavedIntoACopyThatRunsAndTheOldCopyGoesOnTheNextRun) {
    TempFolderTree tree;
    const std::filesystem::path copy = tree.HostPath("struvu.exe");
    std::filesystem::copy_file(WindowsForm(STRUVU_BINARY), copy);
    const std::vector<char> before = Bytes(copy);

    const ExeRun saved = RunExe(tree.HostPath("struvu.exe"), {"/C"}, "\x1b[C\r");  // Right, Enter
    EXPECT_EQ(saved.exit_code, 0u);
    EXPECT_NE(saved.out.find("Colors saved"), std::string::npos) << saved.out;
    const std::vector<char> after = Bytes(copy);
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i] ? 1 : 0;
    EXPECT_EQ(changed, 1);  // the frame's foreground, one step on
    EXPECT_FALSE(std::filesystem::exists(tree.HostPath("struvu.exe.new")));

    const ExeRun later = RunExe(tree.HostPath("struvu.exe"), {"/C"}, "\x1b");  // the new file runs
    EXPECT_EQ(later.exit_code, 0u);
    EXPECT_NE(later.out.find("Sample  10 on 0"), std::string::npos) << later.out;
    EXPECT_FALSE(std::filesystem::exists(tree.HostPath("struvu.exe.old")));
}

TEST(BuiltProgram, ColourSavingRefusedForAReadOnlyProgramSaysWhy) {
    TempFolderTree tree;
    const std::filesystem::path copy = tree.HostPath("struvu.exe");
    std::filesystem::copy_file(WindowsForm(STRUVU_BINARY), copy);
    tree.ReadOnly("struvu.exe");
    const std::vector<char> before = Bytes(copy);
    const ExeRun run = RunExe(tree.HostPath("struvu.exe"), {"/C"}, "\x1b[C\r");
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_NE(run.out.find("the program file may not be written"), std::string::npos) << run.out;
    EXPECT_EQ(Bytes(copy), before);
}

}  // namespace
