// Tree paths and Windows paths, one to the other.
#include "platform/windows/WindowsPaths.h"

#include <cstring>

#include "platform/dos/AsciiText.h"

namespace {

bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

}  // namespace

bool WindowsPathOf(const char* tree_path, char drive, char* out, std::size_t capacity) {
    const std::size_t length = std::strlen(tree_path);
    if (capacity < 4 || length + 3 > capacity) return false;
    const char* from = tree_path;
    std::size_t used = 0;
    if (from[0] == '/' && from[1] == '/') {
        // A network share's: "\\server\share\x", no drive.
        for (; *from != '\0'; ++from) out[used++] = *from == '/' ? '\\' : *from;
        out[used] = '\0';
        return true;
    }
    if (IsDriveLetter(from[0]) && from[1] == ':') {
        // Already a Windows path (a drive the caller named so): as it is.
        out[used++] = UpperAscii(*from++);
        out[used++] = *from++;
    } else {
        out[used++] = UpperAscii(drive);
        out[used++] = ':';
    }
    if (*from != '/' && *from != '\\') out[used++] = '\\';
    for (; *from != '\0'; ++from) out[used++] = *from == '/' ? '\\' : *from;
    out[used] = '\0';
    return true;
}

bool TreePathOf(const char* windows_path, char drive, char* out, std::size_t capacity) {
    const char* at = windows_path;
    if (std::strncmp(at, "\\\\?\\", 4) == 0) at += 4;
    if (!IsDriveLetter(at[0]) || at[1] != ':' || UpperAscii(at[0]) != UpperAscii(drive) || !IsSeparator(at[2])) {
        return false;
    }
    at += 2;
    std::size_t used = 0;
    for (; *at != '\0'; ++at) {
        if (IsSeparator(*at)) {
            if (used > 0 && out[used - 1] == '/') continue;
            if (used + 1 >= capacity) return false;
            out[used++] = '/';
            continue;
        }
        if (used + 1 >= capacity) return false;
        out[used++] = *at;
    }
    if (used > 1 && out[used - 1] == '/') --used;  // "C:\work\" is the folder "/work"
    out[used] = '\0';
    return used > 0;
}

std::size_t NetworkRootLength(const char* path) {
    if (!IsSeparator(path[0]) || !IsSeparator(path[1]) || path[2] == '\0' || IsSeparator(path[2])) return 0;
    if ((path[2] == '?' || path[2] == '.') && (path[3] == '\0' || IsSeparator(path[3]))) return 0;
    std::size_t at = 2;
    while (path[at] != '\0' && !IsSeparator(path[at])) ++at;  // the server
    if (path[at] == '\0' || path[at + 1] == '\0' || IsSeparator(path[at + 1])) return 0;
    ++at;
    while (path[at] != '\0' && !IsSeparator(path[at])) ++at;  // the share
    return at;
}

bool IsWindowsPathArgument(const char* argument) {
    if (IsDriveLetter(argument[0]) && argument[1] == ':') return true;
    return std::strchr(argument, '\\') != nullptr;
}
