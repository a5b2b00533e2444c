// The host's file system on Windows: folders read with FindFirstFileExW,
// the working directory, and regular files opened, read and closed through
// handles; Windows error codes as DOS statuses (most are the same numbers).
// Tree paths (WindowsPaths.h) are made Windows paths on the current drive.
#include "platform/host/HostFileSystem.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/dos/AsciiText.h"
#include "platform/windows/WideText.h"
#include "platform/windows/WindowsErrors.h"
#include "platform/windows/WindowsPaths.h"

namespace {

inline constexpr std::size_t kPathBytes = 4096;
// Paths from this many UTF-16 units on take the long form: a folder's path
// must leave room for an 8.3 name below MAX_PATH.
inline constexpr std::size_t kShortPathUnits = MAX_PATH - 12;

struct WindowsFileSystemState {
    char drive = 0;                     // the current drive's letter, found once
    wchar_t wide[kWidePathUnits] = {};  // the Windows path of the call in hand
    char utf8[kPathBytes] = {};         // a name or path on its way back
};

WindowsFileSystemState fs;  // written only here

char CurrentDriveLetter() {
    if (fs.drive == 0) {
        wchar_t full[MAX_PATH];
        const DWORD length = GetCurrentDirectoryW(MAX_PATH, full);
        if (length >= 2 && full[1] == L':') {
            fs.drive = static_cast<char>(full[0] >= L'a' ? full[0] - L'a' + L'A' : full[0]);
        } else {
            fs.drive = 'C';  // a network folder: the tree's root is C:'s
        }
    }
    return fs.drive;
}

// A full Windows path in fs.wide, "\\?\" in front when it is too long for
// the calls without it: Windows would otherwise cut it or refuse it, and a
// file of another path could answer. The tree's paths have no "." or ".."
// left in them and "\" between components, as that form takes them.
// A network path's long form is "\\?\UNC\server\share\x": "UNC" stands in
// for the first of its two backslashes.
bool WideOfWindowsPath(const char* windows_path) {
    static constexpr std::size_t kRoom = 7;  // in front, for the longest prefix
    wchar_t* const path = fs.wide + kRoom;
    if (!WideFromUtf8(windows_path, path, kWidePathUnits - kRoom)) return false;
    const std::size_t units = wcslen(path);
    const wchar_t* prefix = L"";
    const wchar_t* from = path;
    if (units >= kShortPathUnits) {
        const bool network = path[0] == L'\\' && path[1] == L'\\';
        prefix = network ? L"\\\\?\\UNC" : L"\\\\?\\";
        if (network) ++from;
    }
    const std::size_t prefix_units = wcslen(prefix);
    const std::size_t rest = units - static_cast<std::size_t>(from - path);
    std::memmove(fs.wide + prefix_units, from, (rest + 1) * sizeof(wchar_t));
    std::memcpy(fs.wide, prefix, prefix_units * sizeof(wchar_t));
    return true;
}

// The tree path as a wide Windows path in fs.wide; false when it cannot be one.
bool WideOf(const char* tree_path) {
    char windows_path[kPathBytes + 3];
    return WindowsPathOf(tree_path, CurrentDriveLetter(), windows_path, sizeof windows_path) &&
           WideOfWindowsPath(windows_path);
}

bool IsDrivePath(const char* path) { return IsDriveLetter(path[0]) && path[1] == ':'; }

DWORD AttributesOf(const char* tree_path) {
    if (!WideOf(tree_path)) return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(fs.wide);
}

}  // namespace

std::uint16_t DosStatusOfWindowsError(unsigned long error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND: return 2;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_DIRECTORY:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return 3;
        case ERROR_TOO_MANY_OPEN_FILES: return 4;
        case ERROR_SHARING_VIOLATION: return 32;  // another program holds the file for itself
        case ERROR_LOCK_VIOLATION: return 33;
        case ERROR_NOT_READY:
        case ERROR_DEV_NOT_EXIST:
        case ERROR_NETNAME_DELETED:
        case ERROR_SEM_TIMEOUT:
            return 152;  // drive not ready (critical error 2)
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_SECTOR_NOT_FOUND:
        case ERROR_IO_DEVICE:
            return 100;
        default:
            return 5;  // access denied: it has no DOS code of its own, and the file was not opened
    }
}

std::uint16_t DosStatusOfWindowsReadError(unsigned long error) {
    switch (error) {
        case ERROR_LOCK_VIOLATION: return 33;  // another program has locked the bytes
        case ERROR_SHARING_VIOLATION: return 32;
        case ERROR_NOT_READY:
        case ERROR_DEV_NOT_EXIST:
        case ERROR_NETNAME_DELETED:
        case ERROR_SEM_TIMEOUT:
            return 152;
        default:
            return 100;
    }
}

// The names come one at a time from Windows' own buffers.
FolderRead HostReadFolder(const char* folder,
                          bool (*take)(void* context, const char* name, const char* short_name), void* context) {
    char pattern[kPathBytes + 8];
    if (!WindowsPathOf(folder, CurrentDriveLetter(), pattern, kPathBytes)) return FolderRead::NotOpened;
    const std::size_t length = std::strlen(pattern);
    if (length > 0 && pattern[length - 1] != '\\') pattern[length] = '\\', pattern[length + 1] = '\0';
    std::strcat(pattern, "*");
    if (!WideOfWindowsPath(pattern)) return FolderRead::NotOpened;
    WIN32_FIND_DATAW found;
    // The standard information: the entry's 8.3 name with it.
    const HANDLE search = FindFirstFileExW(fs.wide, FindExInfoStandard, &found, FindExSearchNameMatch,
                                           nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        // A root with nothing in it has no entry at all, not even ".".
        return GetLastError() == ERROR_FILE_NOT_FOUND ? FolderRead::Whole : FolderRead::NotOpened;
    }
    bool whole = true;
    do {
        if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
        char short_name[sizeof found.cAlternateFileName * 3];
        if (!Utf8FromWide(found.cAlternateFileName, short_name, sizeof short_name)) short_name[0] = '\0';
        if (!Utf8FromWide(found.cFileName, fs.utf8, sizeof fs.utf8) || !take(context, fs.utf8, short_name)) {
            whole = false;
            break;
        }
    } while (FindNextFileW(search, &found) != 0);
    if (whole && GetLastError() != ERROR_NO_MORE_FILES) whole = false;
    FindClose(search);
    return whole ? FolderRead::Whole : FolderRead::Stopped;
}

// An entry named by its own name: Windows also finds an entry by the 8.3
// name it keeps for it, which may be the alias given here to another entry
// of the folder, so a last component that names the entry only so does not
// count (the folder's listing finds it by its short name).
bool HostEntryExists(const char* path) {
    if (AttributesOf(path) == INVALID_FILE_ATTRIBUTES) return false;
    const wchar_t* last = fs.wide + wcslen(fs.wide);
    while (last > fs.wide && last[-1] != L'\\') --last;
    if (*last == L'\0' || wcschr(last, L'*') != nullptr || wcschr(last, L'?') != nullptr) return true;  // a root
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileExW(fs.wide, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return true;  // there, but not to be looked at: the open decides
    FindClose(search);
    return CompareStringOrdinal(found.cFileName, -1, last, -1, TRUE) == CSTR_EQUAL;
}

bool HostIsFolder(const char* path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A network share's folder has no path of the tree's drives (Wine gives
// its Unix folder's on Z:): it is not answered, and the command line's
// words on a share come with no ".." left in them.
bool HostPhysicalFolder(const char* folder, char* out, std::size_t capacity) {
    if ((folder[0] == '/' && folder[1] == '/') || !WideOf(folder)) return false;
    const HANDLE handle = CreateFileW(fs.wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    static wchar_t final_path[kWidePathUnits];
    const DWORD length = GetFinalPathNameByHandleW(handle, final_path, kWidePathUnits, FILE_NAME_NORMALIZED);
    CloseHandle(handle);
    if (length == 0 || length >= kWidePathUnits || !Utf8FromWide(final_path, fs.utf8, sizeof fs.utf8)) {
        return false;
    }
    // A folder on another drive is answered on its drive: "D:" its root,
    // "D:/data" below it.
    if (IsDrivePath(folder) && UpperAscii(folder[0]) != CurrentDriveLetter()) {
        if (capacity < 3 || !TreePathOf(fs.utf8, folder[0], out + 2, capacity - 2)) return false;
        out[0] = UpperAscii(folder[0]);
        out[1] = ':';
        if (out[2] == '/' && out[3] == '\0') out[2] = '\0';
        return true;
    }
    return TreePathOf(fs.utf8, CurrentDriveLetter(), out, capacity);
}

std::uint8_t HostRootDrive() { return static_cast<std::uint8_t>(CurrentDriveLetter()); }

WorkingDirectory HostWorkingDirectory(char* out, std::size_t capacity) {
    static wchar_t current[kWidePathUnits];
    const DWORD length = GetCurrentDirectoryW(kWidePathUnits, current);
    if (length == 0 || length >= kWidePathUnits || !Utf8FromWide(current, fs.utf8, sizeof fs.utf8)) {
        std::strcpy(out, "/");
        return WorkingDirectory::Unknown;
    }
    if (!TreePathOf(fs.utf8, CurrentDriveLetter(), out, capacity)) {
        out[0] = '\0';
        return WorkingDirectory::TooLong;
    }
    return (GetFileAttributesW(current) == INVALID_FILE_ATTRIBUTES) ? WorkingDirectory::Gone
                                                                     : WorkingDirectory::Named;
}

// A share "server/share" is "//server/share" in the tree. "." and "?" are
// no servers: "\\.\" is Windows' device space ("\\.\NUL", "\\.\COM1",
// "\\.\PhysicalDrive0"), "\\?\" its long form, which the command line has
// taken apart already where it names a drive or a share; what is left of
// either is refused as a device is.
std::uint16_t HostNetworkRoot(const char* server_share, char* out, std::size_t capacity) {
    if ((server_share[0] == '.' || server_share[0] == '?') && server_share[1] == '/') return 5;
    if (std::strpbrk(server_share, "*?") != nullptr) return 3;
    const std::size_t length = std::strlen(server_share);
    if (length + 3 > capacity) return 3;
    out[0] = '/';
    out[1] = '/';
    std::memcpy(out + 2, server_share, length + 1);
    return 0;
}

bool HostOwnPath(const char* path, char* out, std::size_t capacity) {
    return WindowsPathOf(path, CurrentDriveLetter(), out, capacity);
}

// Windows' own rule for device names, as its file calls apply it: a name
// whose full path it gives as "\\.\NAME" ("NUL", "nul.dbf", "COM1",
// "CONIN$") is a device in every folder. Names of ASCII only.
bool HostNamesDevice(const std::uint8_t* name, std::size_t length) {
    wchar_t path[3 + 256 + 1] = {L'C', L':', L'\\'};
    if (length == 0 || length > 256) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (name[i] < 0x20 || name[i] >= 0x7F) return false;
        path[3 + i] = static_cast<wchar_t>(name[i]);
    }
    path[3 + length] = L'\0';
    wchar_t full[16];
    const DWORD units = GetFullPathNameW(path, 16, full, nullptr);
    return units > 4 && units < 16 && std::wcsncmp(full, L"\\\\.\\", 4) == 0;
}

// A folder is refused before it is opened; a device name (CON, NUL) is
// found out by the open too.
std::uint16_t HostCheckRegularFile(const char* path) {
    if (!WideOf(path)) return 3;
    const DWORD attributes = GetFileAttributesW(fs.wide);
    if (attributes == INVALID_FILE_ATTRIBUTES) return DosStatusOfWindowsError(GetLastError());
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 5 : 0;
}

// Windows' handles keep to 32 bits, sign-extended, so that they can pass as
// an int.
int IntOfHandle(HANDLE handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)); }
HANDLE HandleOfInt(int handle) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle)); }

std::uint16_t HostOpenRegularFile(const char* path, std::uint8_t access_code, int& handle) {
    handle = -1;
    DWORD access = GENERIC_READ;
    if (access_code == 1) access = GENERIC_WRITE;
    if (access_code == 2) access = GENERIC_READ | GENERIC_WRITE;
    const std::uint16_t checked = HostCheckRegularFile(path);
    if (checked != 0) return checked;
    // A read-only file is not opened for writing, by an administrator either.
    if (access_code != 0 && (GetFileAttributesW(fs.wide) & FILE_ATTRIBUTE_READONLY) != 0) return 5;
    const HANDLE file = CreateFileW(fs.wide, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return DosStatusOfWindowsError(GetLastError());
    // Only a file on a disk: a device name (CON, NUL, COM1) or a pipe is not one.
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) != FILE_TYPE_DISK || GetFileInformationByHandle(file, &info) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(file);
        return 5;
    }
    handle = IntOfHandle(file);
    return 0;
}

long HostReadFile(int handle, void* into, std::size_t count, std::uint16_t& status) {
    const DWORD wanted = count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(count);
    DWORD got = 0;
    if (ReadFile(HandleOfInt(handle), into, wanted, &got, nullptr) == 0) {
        const DWORD error = GetLastError();
        if (error == ERROR_HANDLE_EOF) return 0;
        status = DosStatusOfWindowsReadError(error);
        return -1;
    }
    return static_cast<long>(got);
}

void HostCloseFile(int handle) { CloseHandle(HandleOfInt(handle)); }

std::uint16_t HostFileSize(int handle, std::uint64_t& bytes) {
    LARGE_INTEGER size;
    if (GetFileSizeEx(HandleOfInt(handle), &size) == 0 || size.QuadPart < 0) return 100;
    bytes = static_cast<std::uint64_t>(size.QuadPart);
    return 0;
}
