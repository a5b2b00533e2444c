// A helper of the Wine screen tests: runs a program in this console and,
// once its prompt shows, changes the console buffer's size under it, as a
// user's resize of the console window does on Windows (Wine's console on a
// terminal does not follow the terminal's own size). What the buffer shows
// after each change goes to a report file for the test to read.
//
//   console_resizer.exe REPORT PROGRAM [ARGUMENTS...]
//
// The buffer is made 60 columns wide (the program should write its page as
// lines), then 80 x 25 again (the program should draw its region whole).
// The report's lines: "lines" or "no lines", then "region" or "no region",
// then "done" ("not resized" first when the console refused the change). Its exit code is the program's.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

HANDLE out = INVALID_HANDLE_VALUE;

// The buffer's rows, each trimmed of trailing blanks.
std::wstring Rows() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(out, &info) == 0) return L"";
    std::wstring rows;
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    for (SHORT y = 0; y < info.dwSize.Y; ++y) {
        DWORD read = 0;
        ReadConsoleOutputCharacterW(out, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &read);
        std::wstring trimmed = row.substr(0, read);
        while (!trimmed.empty() && trimmed.back() == L' ') trimmed.pop_back();
        rows += trimmed + L"\n";
    }
    return rows;
}

// Waits, at most ten seconds, until the buffer holds the text.
bool WaitForText(const std::wstring& text) {
    for (int tries = 0; tries < 500; ++tries) {
        if (Rows().find(text) != std::wstring::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    out = GetStdHandle(STD_OUTPUT_HANDLE);
    FILE* report = _wfopen(argv[1], L"wb");
    if (report == nullptr) return 2;
    std::wstring command;
    for (int i = 2; i < argc; ++i) command += std::wstring(i > 2 ? L" \"" : L"\"") + argv[i] + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process) == 0) {
        return 2;
    }
    if (WaitForText(L"Any Key to Continue")) {
        // The window first: a buffer is never narrower than its window.
        const SMALL_RECT narrow{0, 0, 59, 24};
        SetConsoleWindowInfo(out, TRUE, &narrow);
        if (SetConsoleScreenBufferSize(out, COORD{60, 25}) == 0) std::fputs("not resized\n", report);
        // The frame's last row, 80 columns wide, wrapped at 60.
        std::wstring wrapped_end(19, L'\u2500');
        std::fputs(WaitForText(L"\n" + wrapped_end + L"\u255c\n") ? "lines\n" : "no lines\n", report);
        SetConsoleScreenBufferSize(out, COORD{80, 25});
        const SMALL_RECT wide{0, 0, 79, 24};
        SetConsoleWindowInfo(out, TRUE, &wide);
        std::wstring frame_end = L"\u2559" + std::wstring(38, L'\u2500') + L"\u2568\u2568" +
                                 std::wstring(38, L'\u2500') + L"\u255c\n";
        std::fputs(WaitForText(L"\n" + frame_end + L"                       Any Key") ? "region\n" : "no region\n",
                   report);
    }
    std::fputs("done\n", report);
    std::fclose(report);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exit_code = 0;
    GetExitCodeProcess(process.hProcess, &exit_code);
    return static_cast<int>(exit_code);
}
