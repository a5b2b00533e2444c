// A helper of the Windows tests: runs a program in this process's console
// (and with its standard handles) after setting the console's output code
// page, as "chcp" does in a console before a command.
//
//   console_code_page.exe CODEPAGE PROGRAM [ARGUMENTS...]
//
// Its exit code is the program's, or 120 when the code page cannot be set
// and 121 when the program cannot be started.
#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 121;
    if (SetConsoleOutputCP(static_cast<UINT>(std::wcstoul(argv[1], nullptr, 10))) == 0) return 120;
    std::wstring command;
    for (int i = 2; i < argc; ++i) command += (i > 2 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) == 0) {
        return 121;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exit_code = 121;
    GetExitCodeProcess(process.hProcess, &exit_code);
    return static_cast<int>(exit_code);
}
