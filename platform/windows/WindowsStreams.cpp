// The Windows host's standard streams: each of the three handles kept open,
// whether standard error is another file than standard output, whole writes
// and the text of a Windows error code.
#include "platform/host/HostStreams.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

HANDLE StandardHandle(int fd) {
    switch (fd) {
        case kStandardInputFd: return GetStdHandle(STD_INPUT_HANDLE);
        case kStandardOutputFd: return GetStdHandle(STD_OUTPUT_HANDLE);
        case kStandardErrorFd: return GetStdHandle(STD_ERROR_HANDLE);
        default: return INVALID_HANDLE_VALUE;
    }
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

char error_text[256];  // the last error's text, for ReportOutputFailure

}  // namespace

void ProvideStandardStreams() {
    static constexpr DWORD kWhich[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    // Standard output is opened for reading only, so every write to it fails
    // and is reported; standard input reads its end at once.
    static constexpr DWORD kAccess[] = {GENERIC_READ, GENERIC_READ, GENERIC_WRITE};
    for (int fd = kStandardInputFd; fd <= kStandardErrorFd; ++fd) {
        const HANDLE handle = GetStdHandle(kWhich[fd]);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
        const HANDLE nul = CreateFileW(L"NUL", kAccess[fd], FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
        if (nul != INVALID_HANDLE_VALUE) SetStdHandle(kWhich[fd], nul);
    }
}

bool MessagesWantStandardError() {
    const HANDLE out = StandardHandle(kStandardOutputFd);
    const HANDLE err = StandardHandle(kStandardErrorFd);
    if (IsConsole(out)) return false;
    if (out == err) return false;
    BY_HANDLE_FILE_INFORMATION out_info;
    BY_HANDLE_FILE_INFORMATION err_info;
    if (GetFileInformationByHandle(out, &out_info) == 0 ||
        GetFileInformationByHandle(err, &err_info) == 0) {
        return true;
    }
    return out_info.dwVolumeSerialNumber != err_info.dwVolumeSerialNumber ||
           out_info.nFileIndexHigh != err_info.nFileIndexHigh ||
           out_info.nFileIndexLow != err_info.nFileIndexLow;
}

int WriteWhole(int fd, const char* bytes, std::size_t count) {
    const HANDLE handle = StandardHandle(fd);
    while (count > 0) {
        const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
        DWORD sent = 0;
        if (WriteFile(handle, bytes, chunk, &sent, nullptr) == 0) {
            const DWORD error = GetLastError();
            return error == 0 ? static_cast<int>(ERROR_WRITE_FAULT) : static_cast<int>(error);
        }
        if (sent == 0) return static_cast<int>(ERROR_WRITE_FAULT);
        bytes += sent;
        count -= sent;
    }
    return 0;
}

const char* HostErrorText(int error) {
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, static_cast<DWORD>(error), 0, error_text,
                                        sizeof error_text, nullptr);
    std::size_t n = length;
    // The system's text ends with a full stop and a line end; the report adds its own.
    while (n > 0 && (error_text[n - 1] == '\n' || error_text[n - 1] == '\r' ||
                     error_text[n - 1] == '.' || error_text[n - 1] == ' ')) {
        --n;
    }
    if (n == 0) {
        std::snprintf(error_text, sizeof error_text, "Windows error %d", error);
    } else {
        error_text[n] = '\0';
    }
    return error_text;
}
