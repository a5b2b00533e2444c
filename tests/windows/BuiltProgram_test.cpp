// The built struvu.exe run as a user runs it, its standard streams piped:
// the listing as 25 lines, paging by piped keys, the exit statuses and the
// messages on standard error, and colours saved into a copy of the program.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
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

// Starts the built program as a child process, feeds it keys through a pipe and compares its exit
// code, output and error text with what is expected. RunExe does the work: it builds the
// environment, pipes and command line, drains both outputs on threads, and returns an ExeRun once
// the child has ended. RunStruvuExe applies it to the built binary; the colour tests give it a
// copy in a temporary folder, because saving colours changes the program file. The path helpers
// supply the names to pass in and to look for, and Lines cuts the output into rows.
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
    // Of the current directory only the drive letter is passed on. When the conversion reports
    // false, the path goes back as it came.
    return WindowsPathOf(path.c_str(), current[0], out, sizeof out) ? std::string(out) : path;
}

// The current drive's root as the program names it: "Z:\\" under Wine.
std::string CurrentRoot() {
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    return std::string(1, current[0]) + ":\\";
}

std::wstring Wide(const std::string& utf8) {
    // One wide character for each byte plus the terminator is enough, since UTF-16 never needs
    // more units than UTF-8 has bytes: a four-byte character becomes two units.
    std::vector<wchar_t> wide(utf8.size() + 1);
    WideFromUtf8(utf8.c_str(), wide.data(), wide.size());
    return wide.data();
}

// The 8.3 name the file system keeps for the entry at a Windows path (Wine
// makes one up for every long name), in UTF-8 upper case.
std::string KeptShortName(const std::filesystem::path& path) {
    wchar_t short_path[MAX_PATH * 4];
    // The file must exist already: the call returns 0 for a path it cannot find, and the result is
    // then empty.
    if (GetShortPathNameW(path.wstring().c_str(), short_path, MAX_PATH * 4) == 0) return "";
    std::string leaf = std::filesystem::path(short_path).filename().string();
    for (char& ch : leaf) ch = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
    return leaf;
}

// Reads until the pipe ends, which happens when the last write handle to it is closed, in this
// process as well as in the child. RunExe runs it on a thread, so `into` must live until that
// thread is joined.
void ReadAll(HANDLE from, std::string& into) {
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(from, chunk, sizeof chunk, &got, nullptr) != 0 && got > 0) into.append(chunk, got);
}

// How the program's console stands: none (its text is UTF-8 then), or one
// of its own without a window, in the given output code page.
struct ConsoleChoice {
    UINT code_page = 0;  // 0: no console
};

// Runs the program with the arguments (each quoted), keys on standard input,
// and the entries of extra ("NAME=value") in front of this process's
// environment; without a console unless one is chosen.
ExeRun RunExe(const std::string& program, const std::vector<std::string>& args, const std::string& keys,
              const std::vector<std::string>& extra = {}, ConsoleChoice console = {},
              const std::wstring& working_directory = L"") {
    std::wstring environment;
    for (const std::string& entry : extra) environment += Wide(entry) + L'\0';
    if (!extra.empty()) {
        const wchar_t* own = GetEnvironmentStringsW();
        for (const wchar_t* at = own; *at != L'\0'; at += wcslen(at) + 1) environment += std::wstring(at) + L'\0';
        FreeEnvironmentStringsW(const_cast<wchar_t*>(own));
        environment += L'\0';
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE in_read, in_write, out_read, out_write, err_read, err_write;
    EXPECT_TRUE(CreatePipe(&in_read, &in_write, &inherit, 0));
    EXPECT_TRUE(CreatePipe(&out_read, &out_write, &inherit, 0));
    EXPECT_TRUE(CreatePipe(&err_read, &err_write, &inherit, 0));
    SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    // In a console: through the helper that sets its code page first.
    std::wstring command;
    if (console.code_page != 0) {
        command = L"\"" + Wide(WindowsForm(STRUVU_CODE_PAGE_HELPER)) + L"\" " + std::to_wstring(console.code_page) + L" ";
    }
    command += L"\"" + Wide(WindowsForm(program)) + L"\"";
    for (const std::string& arg : args) command += L" \"" + Wide(arg) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_read;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    PROCESS_INFORMATION process{};
    // A console of its own without a window, or none.
    const DWORD console_flag = console.code_page == 0 ? DETACHED_PROCESS : CREATE_NO_WINDOW;
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                        console_flag | CREATE_UNICODE_ENVIRONMENT,
                                        extra.empty() ? nullptr : environment.data(),
                                        working_directory.empty() ? nullptr : working_directory.c_str(), &startup, &process);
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

ExeRun RunStruvuExe(const std::vector<std::string>& args, const std::string& keys = "",
                    const std::vector<std::string>& extra = {}, ConsoleChoice console = {}) {
    return RunExe(STRUVU_BINARY, args, keys, extra, console);
}

// Splits at newlines, and a newline at the end opens no further line: "a\n\n" gives "a" and an
// empty line, "a\nb" gives "a" and "b". A carriage return would stay in its line and make the
// exact comparisons fail.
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
    "║ Fields :   5  Records :        987  Record Length :  70  Updated :  3/ 7/89  ║",
    "╟──────────────────────────────────────╥╥──────────────────────────────────────╢",
    "║ Field Name              Type Len Dec ║║ Field Name              Type Len Dec ║",
    "╟──────────────────────────────────────╫╫──────────────────────────────────────╢",
    "║ NAME                     C    30  0  ║║                                      ║",
    "║ CITY                     C    20  0  ║║                                      ║",
    "║ BALANCE                  N    10  2  ║║                                      ║",
    "║ SINCE                    D     8  0  ║║                                      ║",
    "║ ACTIVE                   L     1  0  ║║                                      ║",
};

// Both spellings of the path must give the same listing, with an upper-case Windows path in row 2
// either way.
TEST(BuiltProgram, ListingPipedAsTwentyFiveLinesWithTreeAndWindowsPaths) {
    const std::string tree_form = std::string(STRUVU_SAMPLES) + "/customer";
    std::string windows_form = WindowsForm(tree_form);
    for (const std::string& argument : {tree_form, windows_form}) {
        SCOPED_TRACE(argument);
        const ExeRun run = RunStruvuExe({argument});
        EXPECT_EQ(run.exit_code, 0u);
        EXPECT_EQ(run.err, "");
        const std::vector<std::string> lines = Lines(run.out);
        // Stops here on a wrong count, since rows up to index 24 are read below.
        ASSERT_EQ(lines.size(), 25u);
        for (std::size_t row = 0; row < std::size(kCustomerPicture); ++row) {
            if (row == 1) {
                // rfind from position 0 can match only at the start, so a result of 0 means that
                // the row begins with this text.
                EXPECT_EQ(lines[row].rfind("║ File : " + CurrentRoot(), 0), 0u) << lines[row];
                EXPECT_NE(lines[row].find("\\SAMPLES\\CUSTOMER.DBF "), std::string::npos) << lines[row];
                continue;
            }
            EXPECT_EQ(lines[row], kCustomerPicture[row]) << "row " << row + 1;
        }
        EXPECT_EQ(lines[23].rfind("╙", 0), 0u);  // the frame ends on row 24, row 25 is blank
        EXPECT_EQ(lines[24], "");
    }
}

// Output redirected from a console: in the console's output code page, so
// that "more" and "type" show the frame; code page 437's glyphs as their
// own bytes, UTF-8 where the console is in UTF-8 or there is none; a
// message on standard error the same, with a character past ASCII typed in
// its name.
TEST(BuiltProgram, RedirectedOutputInTheConsolesCodePage) {
    TempFolderTree tree;
    struct CodePageCase {
        UINT code_page;
        std::string frame_corner;  // row 1's first character
        std::string accent;        // an é typed in a name
        const char* why;
    };
    const CodePageCase cases[] = {
        {0, "\u2553", "\u00e9", "no console: UTF-8"},
        {65001, "\u2553", "\u00e9", "a console in UTF-8"},
        {437, "\xD6", "\x82", "code page 437: its own bytes"},
        {850, "?", "\x82", "code page 850: its bytes, a glyph it lacks as ?"},
    };
    for (const CodePageCase& c : cases) {
        SCOPED_TRACE(c.why);
        const ExeRun run = RunStruvuExe({std::string(STRUVU_SAMPLES) + "/customer"}, "", {}, ConsoleChoice{c.code_page});
        EXPECT_EQ(run.exit_code, 0u) << run.out;
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0].rfind(c.frame_corner, 0), 0u) << lines[0];
        EXPECT_NE(lines[3].find("Fields :   5"), std::string::npos) << lines[3];
        const ExeRun missing = RunStruvuExe({WindowsForm(tree.HostPath("nosuch\u00e9"))}, "", {}, ConsoleChoice{c.code_page});
        EXPECT_NE(missing.err.find("NOSUCH" + c.accent + ".DBF"), std::string::npos) << missing.err;
    }
}

// A network path is not a path of the current drive: \\work\wt\...\t.dbf
// (server "work", share "wt": the checkout's first two folders, whatever
// they are) is reported as a path not found, never listed as
// Z:\work\wt\...\t.dbf, which is there.
TEST(BuiltProgram, ANetworkPathIsNeverAPathOfTheCurrentDrive) {
    TempFolderTree tree;
    const std::filesystem::path table = std::filesystem::path(WindowsForm(tree.HostPath(""))) / "t.dbf";
    std::filesystem::copy_file(WindowsForm(std::string(STRUVU_SAMPLES) + "/customer.dbf"), table);
    const std::string on_drive = table.string().substr(2);  // "\\work\\...\\t.dbf"
    std::string slashed = on_drive;
    for (char& ch : slashed) ch = ch == '\\' ? '/' : ch;
    // the first folder of the checkout stands as the server: "\\WORK\\"
    std::string server = on_drive.substr(0, on_drive.find('\\', 1) + 1);
    for (char& ch : server) ch = ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
    for (const std::string& unc : {"\\" + on_drive, "/" + slashed}) {
        SCOPED_TRACE(unc);
        const ExeRun run = RunStruvuExe({unc});
        EXPECT_EQ(run.exit_code, 1u) << run.out;
        EXPECT_EQ(run.out.find("Fields :"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Path Not Found : \\" + server), std::string::npos) << run.out;
    }
}

// Windows' device space stays refused, and at once: "\\.\NUL" and what
// is left of the long form are access denied, never opened or waited on.
TEST(BuiltProgram, DevicePathsAreRefusedAsAccessDenied) {
    for (const std::string& typed : {std::string("\\\\.\\NUL"), std::string("\\\\.\\CON"), std::string("\\\\.\\pipe\\x"),
                                     std::string("\\\\?\\GLOBALROOT\\Device\\Null")}) {
        SCOPED_TRACE(typed);
        const ExeRun run = RunStruvuExe({typed});
        EXPECT_EQ(run.exit_code, 1u);
        EXPECT_NE(run.err.find("Error Reported #   5 Access Denied : \\\\"), std::string::npos) << run.err;
    }
}

// The long forms of a drive's path, "\\?\Z:\..." and "\\.\Z:\...", are
// that path: completed and shown as it is.
TEST(BuiltProgram, TheLongFormOfADrivesPathIsThatPath) {
    const std::string table = WindowsForm(std::string(STRUVU_SAMPLES) + "/customer.dbf");
    for (const std::string& typed : {"\\\\?\\" + table, "\\\\.\\" + table}) {
        SCOPED_TRACE(typed);
        const ExeRun run = RunStruvuExe({typed});
        EXPECT_EQ(run.exit_code, 0u) << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 25u);
        EXPECT_EQ(lines[1].rfind("║ File : " + CurrentRoot(), 0), 0u) << lines[1];
        EXPECT_NE(lines[1].find("\\SAMPLES\\CUSTOMER.DBF "), std::string::npos) << lines[1];
    }
}

// A network share for a test, \\SERVER\SHARE holding sub\t.dbf and
// sub\café.dbf (the customer sample): under Wine a folder of the prefix's dosdevices\unc,
// which Wine serves as the share of that name; elsewhere none (a real
// Windows needs a share made by its administrator), and the test is
// skipped.
class TestShare {
public:
    TestShare() {
        const char* prefix = std::getenv("WINEPREFIX");
        if (prefix == nullptr || prefix[0] == '\0') return;
        server_ = "struvu-srv-" + std::to_string(GetCurrentProcessId());
        folder_ = std::filesystem::path(WindowsForm(prefix)) / "dosdevices" / "unc" / server_;
        std::filesystem::create_directories(folder_ / "share" / "sub");
        std::filesystem::copy_file(WindowsForm(std::string(STRUVU_SAMPLES) + "/customer.dbf"),
                                   folder_ / "share" / "sub" / "t.dbf");
        std::filesystem::copy_file(folder_ / "share" / "sub" / "t.dbf", folder_ / "share" / "sub" / u8"café.dbf");
        ready_ = GetFileAttributesW(Wide(Root() + "\\sub\\t.dbf").c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    ~TestShare() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    bool Ready() const { return ready_; }
    std::string Root() const { return "\\\\" + server_ + "\\share"; }      // as typed
    std::string Shown() const {                                             // as the program shows it
        std::string upper = "\\\\" + server_ + "\\SHARE";
        for (char& ch : upper) ch = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
        return upper;
    }

private:
    std::string server_;
    std::filesystem::path folder_;
    bool ready_ = false;
};

// A table on a network share is reached there and shown as such, on the
// path row and in every report, however the path is typed: with "\" or
// "/", with ".." in it, in Windows' long form.
TEST(BuiltProgram, ATableOnANetworkShareIsShownByItsNetworkPath) {
    TestShare share;
    if (!share.Ready()) GTEST_SKIP() << "no network share to test with (Wine serves one from its prefix)";
    const std::string root = share.Root();
    std::string slashed = root + "/sub/t";
    for (char& ch : slashed) ch = ch == '\\' ? '/' : ch;
    const std::string long_form = "\\\\?\\UNC\\" + root.substr(2) + "\\sub\\t.dbf";
    struct TypedCase {
        std::string typed;
        std::string shown;  // behind the share
    };
    const TypedCase typed_cases[] = {
        {root + "\\sub\\t.dbf", "\\SUB\\T.DBF"},
        {slashed, "\\SUB\\T.DBF"},
        {root + "\\sub\\..\\sub\\T", "\\SUB\\T.DBF"},
        {long_form, "\\SUB\\T.DBF"},
        {root + "\\SUB\\CAFÉ", "\\SUB\\CAFé.DBF"},  // another case past ASCII, as Windows compares it
    };
    for (const TypedCase& c : typed_cases) {
        SCOPED_TRACE(c.typed);
        const ExeRun run = RunStruvuExe({c.typed});
        EXPECT_EQ(run.exit_code, 0u) << run.out << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 25u) << run.out;
        EXPECT_EQ(lines[1].rfind("║ File : " + share.Shown() + c.shown + " ", 0), 0u) << lines[1];
        EXPECT_EQ(lines[3], kCustomerPicture[3]);
    }
    // From a working directory on the share (a window opened in a network
    // folder), a name and a relative path are the share's. The program
    // inherits this process's own (Wine starts none in a network folder
    // that CreateProcess names).
    const std::string program = WindowsForm(STRUVU_BINARY);
    wchar_t before[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, before), 0u);
    for (const std::string& typed : {std::string("t"), std::string("..\\sub\\t.dbf"), std::string("\\sub\\t")}) {
        SCOPED_TRACE("in " + root + "\\sub: " + typed);
        ASSERT_TRUE(SetCurrentDirectoryW(Wide(root + "\\sub").c_str()));
        const ExeRun run = RunExe(program, {typed}, "");
        SetCurrentDirectoryW(before);
        EXPECT_EQ(run.exit_code, 0u) << run.out << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 25u) << run.out;
        EXPECT_EQ(lines[1].rfind("║ File : " + share.Shown() + "\\SUB\\T.DBF ", 0), 0u) << lines[1];
    }
    struct ReportCase {
        std::string typed;
        DWORD exit_code;
        std::string report;
    };
    const ReportCase reports[] = {
        {root + "\\nosuch", 1, "#   2 File Not Found : " + share.Shown() + "\\NOSUCH.DBF"},
        {root + "\\nosuch\\t", 1, "#   3 Path Not Found : " + share.Shown() + "\\NOSUCH\\T.DBF"},
        {root + "\\sub/", 1, "#   5 Is A Folder : " + share.Shown() + "\\SUB"},  // a "\" before the closing quote would escape it
        {root, 1, "#   5 Is A Folder : " + share.Shown()},
    };
    for (const ReportCase& c : reports) {
        SCOPED_TRACE(c.typed);
        const ExeRun run = RunStruvuExe({c.typed});
        EXPECT_EQ(run.exit_code, c.exit_code);
        EXPECT_NE(run.err.find("Error Reported " + c.report + "\n"), std::string::npos) << run.err;
    }
}

// --json's host_path is the file as Windows names it: its drive's letter
// or its network share, the host's own spelling below, UTF-8 and escaped.
TEST(BuiltProgram, JsonHostPathIsTheWindowsPath) {
    const auto escaped = [](const std::string& text) {
        std::string out;
        for (const char ch : text) out += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
        return out;
    };
    TempFolderTree tree;
    tree.Folder("Données");
    const std::string table = WindowsForm(tree.HostPath("Données\\Cust.dbf"));
    std::filesystem::copy_file(WindowsForm(std::string(STRUVU_SAMPLES) + "/customer.dbf"),
                               std::filesystem::path(Wide(table)));
    const std::string typed = WindowsForm(tree.HostPath("DONNÉES\\cust"));
    const ExeRun run = RunStruvuExe({"--json", typed});
    EXPECT_EQ(run.exit_code, 0u) << run.out << run.err;
    EXPECT_NE(run.out.find("\"host_path\":\"" + escaped(table) + "\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("{\"argument\":\"" + escaped(typed) + "\","), std::string::npos) << run.out;  // as typed
    // A path relative to the working directory, as typed too.
    const ExeRun relative = RunExe(STRUVU_BINARY, {"--json", "Données\\cust"}, "", {}, {}, Wide(WindowsForm(tree.HostPath(""))));
    EXPECT_NE(relative.out.find("{\"argument\":\"Données\\\\cust\","), std::string::npos) << relative.out;
    EXPECT_NE(relative.out.find("\"host_path\":\"" + escaped(table) + "\""), std::string::npos) << relative.out;
    TestShare share;
    if (!share.Ready()) return;
    const ExeRun on_share = RunStruvuExe({"--json", share.Root() + "\\sub\\t"});
    EXPECT_EQ(on_share.exit_code, 0u) << on_share.out << on_share.err;
    EXPECT_NE(on_share.out.find("\"host_path\":\"" + escaped(share.Shown() + "\\sub\\t.dbf") + "\""), std::string::npos)
        << on_share.out;
}

// --json's lines are data: UTF-8 to a pipe whatever the console's code
// page, while its message on standard error is text in that code page.
TEST(BuiltProgram, JsonStaysUtf8InAConsoleOfAnotherCodePage) {
    const ExeRun run = RunStruvuExe({"--json", "nosuch\u00e9"}, "", {}, ConsoleChoice{437});
    EXPECT_EQ(run.exit_code, 1u);
    EXPECT_NE(run.out.find("\"argument\":\"nosuch\u00e9\""), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("NOSUCH\x82.DBF"), std::string::npos) << run.err;
}

// A name typed in another case than the file's, for every character as
// Windows compares them: "CAFÉ" is "café.dbf", in a folder "Données" typed
// "DONNÉES", as a bare name and in a path; another letter is not.
TEST(BuiltProgram, NamesInAnotherCaseForEveryCharacter) {
    TempFolderTree tree;
    const std::filesystem::path folder = std::filesystem::path(WindowsForm(tree.HostPath(""))) / L"Donn\u00e9es";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(WindowsForm(std::string(STRUVU_SAMPLES) + "/customer.dbf"), folder / L"caf\u00e9.dbf");
    const std::string file_name = "CAF\u00e9.DBF";  // its own name upper-cased (a to z), as the path row shows it
    const std::string typed_folder = WindowsForm(tree.HostPath("")) + "\\DONN\u00c9ES";
    struct CaseCase {
        std::string argument;
        std::wstring working_directory;
        DWORD exit_code;
        const char* why;
    };
    const CaseCase cases[] = {
        {"CAF\u00c9", folder.wstring(), 0, "a bare name, .dbf added"},
        {"Caf\u00c9.DBF", folder.wstring(), 0, "a bare name with its extension"},
        {typed_folder + "\\CAF\u00c9", L"", 0, "in a path, its folder in another case too"},
        {"CAF\u00c8", folder.wstring(), 1, "another letter names another file"},
    };
    for (const CaseCase& c : cases) {
        SCOPED_TRACE(c.why);
        const ExeRun run = RunExe(STRUVU_BINARY, {c.argument}, "", {}, {}, c.working_directory);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        if (c.exit_code == 0) {
            ASSERT_GE(lines.size(), 2u);
            EXPECT_NE(lines[1].find("\\" + file_name + "\u2551"), std::string::npos) << lines[1];
        } else {
            EXPECT_NE(run.err.find("File Not Found"), std::string::npos) << run.err;
        }
    }
}

// A table another program holds open for itself alone (as an exclusive use
// does): DOS's sharing violation, a true report, and not listed. (A locked
// range is DOS's lock violation, 33; Wine does not hold a read to another
// process's lock, so that one is tested with the error codes alone.)
TEST(BuiltProgram, ATableAnotherProgramHoldsIsReportedAsSuch) {
    TempFolderTree tree;
    const std::filesystem::path table = std::filesystem::path(WindowsForm(tree.HostPath(""))) / "held.dbf";
    std::filesystem::copy_file(WindowsForm(std::string(STRUVU_SAMPLES) + "/customer.dbf"), table);
    const HANDLE held = CreateFileW(table.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const ExeRun run = RunStruvuExe({table.string()});
    CloseHandle(held);
    EXPECT_EQ(run.exit_code, 1u) << run.out;
    EXPECT_NE(run.out.find("Error Reported #  32 Sharing Violation : "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("HELD.DBF"), std::string::npos) << run.out;
    const ExeRun free_again = RunStruvuExe({table.string()});
    EXPECT_EQ(free_again.exit_code, 0u) << free_again.out;
}

// More words than the program holds: the names that came are taken, and
// the command line is then reported as one that did not fit, as on any
// host, never cut unsaid.
TEST(BuiltProgram, MoreWordsThanTheProgramHoldsAreReported) {
    const std::vector<std::string> words(1100, "nosuch");
    const ExeRun run = RunStruvuExe(words);
    EXPECT_EQ(run.exit_code, 1u);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("Command Line Too Long", 0), 0u) << lines.back();
}

// One command line and what it must give. An empty err_has asks for a silent standard error, not
// for any text; `why` labels the case in a failure.
struct StatusCase {
    std::vector<std::string> args;
    DWORD exit_code;
    std::string out_has;
    const char* err_has;
    const char* why;
};

TEST(BuiltProgram, ExitStatusesAndMessagesOnStandardError) {
    const StatusCase cases[] = {
        {{"NOSUCH"}, 1, "Error Reported #   2 File Not Found : " + CurrentRoot(), "Error Reported #   2 File Not Found", "a table that is not there"},
        {{"nofolder\\x.dbf"}, 1, "Error Reported #   3 Path Not Found : " + CurrentRoot(), "NOFOLDER\\X.DBF", "a folder that is not there, written with backslashes"},
        {{}, 2, "Syntax : STRUVU filename[.DBF]", "Syntax : STRUVU filename[.DBF]", "the usage text"},
        {{""}, 1, "Error Reported #   2 File Not Found : " + CurrentRoot(), "File Not Found", "an empty name: one no file has"},
        {{"/X"}, 2, "Incorrect Option: X", "Incorrect Option: X", "an incorrect option"},
        {{"/I"}, 0, "The Colorful DBase Structure Listing Program", "", "the information screen"},
        {{"--version"}, 0, "STRUVU 3.1", "", "the host's own option"},
        {{"/?"}, 0, "struvu /? | --help | --version", "", "/? is the help, as on Windows"},
        {{"NUL"}, 1, "Error Reported #   5 Access Denied : " + CurrentRoot(), "Access Denied", "a device: refused, never opened"},
        {{"com1.txt"}, 1, "Error Reported #   5 Access Denied : " + CurrentRoot(), "COM1.TXT", "a device with an extension"},
        {{"NULL"}, 1, "Error Reported #   2 File Not Found : " + CurrentRoot(), "NULL.DBF", "a name like a device's is a name"},
        {{"--help"}, 0, "renames the running file struvu.exe.old", "", "the help tells the Windows program: how a save replaces it"},
        {{"--help"}, 0, "%APPDATA%\\struvu\\colours", "", "and where a shared program's colours go"},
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
    // A page holds 32 fields, so FIELD033, FIELD065 and FIELD097 open pages 2, 3 and 4. The Down
    // case begins with the Esc byte: were that taken as a key of its own, the run would end on
    // page 1 and FIELD033 would be missing.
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
        // Null means that no field is ruled out, as when the listing runs to its end.
        if (c.never_shown != nullptr) {
            EXPECT_EQ(run.out.find(c.never_shown), std::string::npos);
        }
    }
}

// Another drive than the current one (C: under Wine, whose current drive is
// Z:): a table on it named in full, with "/", relative to that drive's own
// current directory ("=C:" in the environment, as Windows keeps it), by its
// long name; a drive that is not there.
TEST(BuiltProgram, TablesOnAnotherDriveByItsOwnLetterAndCurrentDirectory) {
    char other = 0;
    const DWORD present = GetLogicalDrives();
    for (char letter = 'C'; letter <= 'Y' && other == 0; ++letter) {
        if ((present & (1u << (letter - 'A'))) != 0 && letter != CurrentRoot()[0]) other = letter;
    }
    char absent = 0;
    for (char letter = 'Y'; letter >= 'D' && absent == 0; --letter) {
        if ((present & (1u << (letter - 'A'))) == 0) absent = letter;
    }
    if (other == 0 || absent == 0) GTEST_SKIP() << "no drive besides the current one, or none free";
    const std::string drive(1, other);
    const std::filesystem::path folder = drive + ":\\drvtest";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "sub");
    const std::filesystem::path sample = WindowsForm(std::string(STRUVU_SAMPLES) + "/customer.dbf");
    std::filesystem::copy_file(sample, folder / "customer.dbf");
    std::filesystem::copy_file(sample, folder / "Customers 2024.dbf");
    const std::string current = "=" + drive + ":=" + drive + ":\\drvtest";
    const std::string sub = "=" + drive + ":=" + drive + ":\\drvtest\\sub";
    struct DriveCase {
        std::string argument;
        std::string environment;  // the drive's current directory, or none
        std::string path_row;     // what row 2 begins with, or an error's text
        DWORD exit_code;
        const char* why;
    };
    const DriveCase cases[] = {
        {drive + ":\\drvtest\\customer", "", "║ File : " + drive + ":\\DRVTEST\\CUSTOMER.DBF ", 0, "in full"},
        {drive + ":/drvtest/customer", "", "║ File : " + drive + ":\\DRVTEST\\CUSTOMER.DBF ", 0, "with /"},
        {drive + ":customer", current, "║ File : " + drive + ":\\DRVTEST\\CUSTOMER.DBF ", 0,
         "relative to the drive's current directory"},
        {drive + ":..\\customer", sub, "║ File : " + drive + ":\\DRVTEST\\CUSTOMER.DBF ", 0, "up from it"},
        {drive + ":\\drvtest\\Customers 2024.dbf", "",
         "║ File : " + drive + ":\\DRVTEST\\CUSTOMERS 2024.DBF ", 0, "a long name by its own name"},
        {drive + ":\\drvtest\\" + KeptShortName(folder / "Customers 2024.dbf"), "",
         "║ File : " + drive + ":\\DRVTEST\\" + KeptShortName(folder / "Customers 2024.dbf") + " ", 0,
         "a long name by the 8.3 name the file system keeps for it, as typed"},
        {drive + ":nosuch", current, "Error Reported #   2 File Not Found : " + drive + ":\\DRVTEST\\NOSUCH.DBF", 1,
         "a name not there, completed against that directory"},
        {std::string(1, absent) + ":\\x", "", "Error Reported #   3 Path Not Found : " + std::string(1, absent) + ":\\X.DBF",
         1, "a drive that is not there"},
    };
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> extra;
        if (!c.environment.empty()) extra.push_back(c.environment);
        const ExeRun run = RunStruvuExe({c.argument}, "", extra);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        if (c.exit_code == 0) {
            ASSERT_GE(lines.size(), 2u);
            EXPECT_EQ(lines[1].rfind(c.path_row, 0), 0u) << lines[1];
        } else {
            EXPECT_NE(run.out.find(c.path_row), std::string::npos) << run.out;
        }
    }
    std::filesystem::remove_all(folder);
}

// Binary mode keeps line ends and Ctrl-Z bytes as they are, which a comparison of program files
// needs. A file that cannot be opened gives an empty result.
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
    // Equal sizes are required before the loop indexes both files with one counter.
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i] ? 1 : 0;
    EXPECT_EQ(changed, 1);  // the frame's foreground, one step on
    EXPECT_FALSE(std::filesystem::exists(tree.HostPath("struvu.exe.new")));

    // Only Esc is sent this time, so the colour shown comes from the saved file and not from a
    // key.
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
    EXPECT_EQ(run.exit_code, 1u);  // nothing was kept
    EXPECT_NE(run.out.find("the program file may not be written"), std::string::npos) << run.out;
    EXPECT_EQ(Bytes(copy), before);
}

}  // namespace
