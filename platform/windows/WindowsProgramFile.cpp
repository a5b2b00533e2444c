// The program's own file changed on Windows: the marker found in chunks, a
// complete new copy written beside the file and flushed, the running file
// moved aside and the copy moved into its place; on any failure before the
// last move the original stays where and as it was, and no copy is left.
// The running program's file is known by its identity (volume serial and
// file index), taken at start-up and checked before the copy and before the
// move, so that a file put in its place meanwhile is left alone. Where the
// program file is shared (under Program Files or Windows), the colours go
// to the user's own file, %APPDATA%\struvu\colours, replaced whole by a move;
// saves of it take turns by holding "colours.lock" beside it open for no
// one else, a lock that ends with the handle, however the run ends.
#include "platform/host/ProgramFile.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/host/HostStreams.h"
#include "platform/host/ProgramImage.h"
#include "platform/host/SettingsFile.h"
#include "platform/windows/WideText.h"
#include "platform/windows/WindowsProgramFile.h"

namespace {

inline constexpr std::size_t kPathUnits = 4096;
inline constexpr std::size_t kPathBytes = 3 * kPathUnits;  // the same path in UTF-8
inline constexpr int kLockTries = 1000;                     // a try every 10 ms: 10 s for another save
inline constexpr DWORD kLockPauseMs = 10;
inline constexpr int kMoveTries = 100;                      // as often, for 1 s: a reader's moment

// Which file a path leads to: unchanged by a rename, different for another file.
struct FileIdentity {
    bool known = false;
    DWORD volume = 0;
    DWORD index_high = 0;
    DWORD index_low = 0;
};

struct ProgramFileState {
    bool use_test_path = false;  // written only by SetProgramFilePath
    wchar_t test_path[kPathUnits] = {};
    wchar_t program_path[kPathUnits] = {};
    wchar_t copy_path[kPathUnits + 8] = {};
    wchar_t old_path[kPathUnits + 8] = {};
    FileIdentity running;  // the running program's file, from start-up (or a test's save)
    wchar_t user_folder[kPathUnits] = {};      // %APPDATA%\struvu
    wchar_t user_file[kPathUnits + 16] = {};   // ...\colours
    wchar_t user_new[kPathUnits + 16] = {};    // ...\colours.new
    wchar_t user_lock[kPathUnits + 16] = {};   // ...\colours.lock, held while a save is under way
    char user_file_utf8[kPathBytes] = {};      // the user's file, for messages
    char why[160] = {};
};

ProgramFileState program_file;  // written only here

bool FindProgramPath() {
    if (program_file.use_test_path) {
        std::wcscpy(program_file.program_path, program_file.test_path);
    } else {
        const DWORD length = GetModuleFileNameW(nullptr, program_file.program_path, kPathUnits);
        if (length == 0 || length >= kPathUnits) return false;
    }
    if (program_file.program_path[0] == L'\0') return false;
    std::wcscpy(program_file.copy_path, program_file.program_path);
    std::wcscat(program_file.copy_path, L".new");
    std::wcscpy(program_file.old_path, program_file.program_path);
    std::wcscat(program_file.old_path, L".old");
    return true;
}

bool IdentityOf(HANDLE file, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info) == 0) return false;
    identity = FileIdentity{true, info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.known && b.known && a.volume == b.volume && a.index_high == b.index_high && a.index_low == b.index_low;
}

// The identity of the file at a path, opened for nothing but its
// attributes and sharing everything, so that nobody's work is in the way.
bool IdentityAt(const wchar_t* path, FileIdentity& identity, DWORD& error) {
    const HANDLE file = CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return false;
    }
    const bool known = IdentityOf(file, identity);
    error = known ? 0 : GetLastError();
    CloseHandle(file);
    return known;
}

// The running program's file, known from now on.
void TakeProgramIdentity() {
    DWORD error = 0;
    if (FindProgramPath()) IdentityAt(program_file.program_path, program_file.running, error);
}

// Is the file at the program's path still the running program?
SaveStatus CheckStillThere() {
    FileIdentity now;
    DWORD error = 0;
    if (!IdentityAt(program_file.program_path, now, error)) {
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? SaveStatus::NotFound
                                                                               : SaveStatus::Replaced;
    }
    return SameFile(now, program_file.running) ? SaveStatus::Saved : SaveStatus::Replaced;
}

// A handle as the shared image code reads and writes it.
long long SourceRead(void* file, std::uint8_t* into, std::size_t count) {
    DWORD got = 0;
    if (ReadFile(static_cast<HANDLE>(file), into, static_cast<DWORD>(count), &got, nullptr) == 0) return -1;
    return got;
}
bool SourceRewind(void* file) {
    LARGE_INTEGER start{};
    return SetFilePointerEx(static_cast<HANDLE>(file), start, nullptr, FILE_BEGIN) != 0;
}

SaveStatus StatusOfWriteError(DWORD error) {
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return SaveStatus::DiskFull;
    return SaveStatus::WriteFailed;
}

SaveStatus SinkWrite(void* file, const std::uint8_t* from, std::size_t count) {
    while (count > 0) {
        DWORD put = 0;
        if (WriteFile(static_cast<HANDLE>(file), from, static_cast<DWORD>(count), &put, nullptr) == 0 || put == 0) {
            return StatusOfWriteError(GetLastError());
        }
        from += put;
        count -= put;
    }
    return SaveStatus::Saved;
}

ImageSource SourceOf(HANDLE file) { return ImageSource{file, SourceRead, SourceRewind}; }
ImageSink SinkOf(HANDLE file) { return ImageSink{file, SinkWrite}; }

SaveStatus StatusOfCopyCreate(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return SaveStatus::FolderNotWritable;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return SaveStatus::DiskFull;
        case ERROR_TOO_MANY_OPEN_FILES:
            return SaveStatus::TooManyFiles;
        case ERROR_FILE_EXISTS:
            return SaveStatus::NameTaken;
        default:
            return SaveStatus::WriteFailed;
    }
}

// Whatever holds the copy's name: nothing, or a copy a save cut short left,
// which goes (Saved); anything else stays (NameTaken).
SaveStatus ClearCopyName(HANDLE original, std::uint64_t change_at, std::size_t count) {
    const DWORD attributes = GetFileAttributesW(program_file.copy_path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return SaveStatus::Saved;
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) return SaveStatus::NameTaken;
    const HANDLE left = CreateFileW(program_file.copy_path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (left == INVALID_HANDLE_VALUE) return SaveStatus::NameTaken;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ours = GetFileInformationByHandle(left, &info) != 0 && info.nNumberOfLinks == 1 &&
                      IsCopyOfProgram(SourceOf(left), SourceOf(original), change_at, count);
    CloseHandle(left);
    if (!ours) return SaveStatus::NameTaken;
    return DeleteFileW(program_file.copy_path) != 0 ? SaveStatus::Saved : SaveStatus::NameTaken;
}

SaveStatus MakeAndPlaceCopy(HANDLE original, std::uint64_t file_size, std::uint64_t change_at,
                            const std::uint8_t* new_bytes, std::size_t count) {
    SaveStatus status = ClearCopyName(original, change_at, count);
    if (status != SaveStatus::Saved) {
        CloseHandle(original);
        return status;
    }
    const HANDLE copy = CreateFileW(program_file.copy_path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (copy == INVALID_HANDLE_VALUE) {
        CloseHandle(original);
        return StatusOfCopyCreate(GetLastError());
    }
    status = CopyWithChange(SourceOf(original), SinkOf(copy), file_size, change_at, new_bytes, count);
    if (status == SaveStatus::Saved && FlushFileBuffers(copy) == 0) status = StatusOfWriteError(GetLastError());
    CloseHandle(copy);
    CloseHandle(original);
    // The file at the path is still the one that runs, just before it moves.
    if (status == SaveStatus::Saved) status = CheckStillThere();
    if (status != SaveStatus::Saved) {
        DeleteFileW(program_file.copy_path);
        return status;
    }
    // The running file aside (a running program may be renamed, not
    // replaced), then the copy into its place; should that fail, the
    // original goes back.
    DeleteFileW(program_file.old_path);
    if (MoveFileExW(program_file.program_path, program_file.old_path, MOVEFILE_WRITE_THROUGH) == 0) {
        DeleteFileW(program_file.copy_path);
        return SaveStatus::ReplaceFailed;
    }
    if (MoveFileExW(program_file.copy_path, program_file.program_path, MOVEFILE_WRITE_THROUGH) == 0) {
        MoveFileExW(program_file.old_path, program_file.program_path, MOVEFILE_WRITE_THROUGH);
        DeleteFileW(program_file.copy_path);
        return SaveStatus::ReplaceFailed;
    }
    // The old copy is still running: a later run removes it.
    DeleteFileW(program_file.old_path);
    return SaveStatus::Saved;
}

// Does path lie in the folder an environment variable names?
bool UnderFolderOf(const wchar_t* path, const wchar_t* variable) {
    wchar_t folder[kPathUnits];
    const DWORD length = GetEnvironmentVariableW(variable, folder, kPathUnits);
    if (length == 0 || length >= kPathUnits - 1) return false;
    if (folder[length - 1] != L'\\') std::wcscat(folder, L"\\");
    const std::size_t prefix = std::wcslen(folder);
    return std::wcslen(path) > prefix &&
           CompareStringOrdinal(path, static_cast<int>(prefix), folder, static_cast<int>(prefix), TRUE) == CSTR_EQUAL;
}

// ---- The user's own file ----------------------------------------------------

bool FindUserFile() {
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", program_file.user_folder, kPathUnits - 16);
    if (length == 0 || length >= kPathUnits - 16) return false;
    std::wcscat(program_file.user_folder, L"\\struvu");
    std::wcscpy(program_file.user_file, program_file.user_folder);
    std::wcscat(program_file.user_file, L"\\colours");
    std::wcscpy(program_file.user_new, program_file.user_file);
    std::wcscat(program_file.user_new, L".new");
    std::wcscpy(program_file.user_lock, program_file.user_file);
    std::wcscat(program_file.user_lock, L".lock");
    return Utf8FromWide(program_file.user_file, program_file.user_file_utf8, kPathBytes);
}

const char* WhyWithError(const char* what, DWORD error) {
    std::snprintf(program_file.why, sizeof program_file.why, "%s (Windows error %lu)", what,
                  static_cast<unsigned long>(error));
    return program_file.why;
}

bool ReadUserFile(const SettingsRecord& record, std::uint8_t* into) {
    if (!FindUserFile()) return false;
    const HANDLE file = CreateFileW(program_file.user_file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            HoldSettingsWarning(program_file.user_file_utf8, WhyWithError("it cannot be read", error));
        }
        return false;
    }
    std::uint8_t bytes[kMostSettingsFileBytes + 1];
    std::size_t held = 0;
    const char* why = nullptr;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info) == 0 || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        GetFileType(file) != FILE_TYPE_DISK) {
        why = "it is not a regular file";
    } else {
        for (;;) {
            DWORD got = 0;
            if (ReadFile(file, bytes + held, static_cast<DWORD>(sizeof bytes - held), &got, nullptr) == 0) {
                why = WhyWithError("it cannot be read", GetLastError());
                break;
            }
            if (got == 0) break;
            held += got;
            if (held == sizeof bytes) break;
        }
    }
    CloseHandle(file);
    if (why == nullptr && TakeSettingsFile(record, bytes, held, into, why)) return true;
    HoldSettingsWarning(program_file.user_file_utf8, why);
    return false;
}

// The user's file not written, with the system's reason for the screen.
SaveStatus UserFileFailed(SavedPlace& place, DWORD error) {
    if (StatusOfWriteError(error) == SaveStatus::DiskFull) return SaveStatus::DiskFull;
    place.reason = ScreenTextOf(HostErrorText(static_cast<int>(error)));
    return SaveStatus::UserFileFailed;
}

// The user's folder held for this save alone: "colours.lock" in it opened
// sharing nothing, so that another save's open of it fails until this
// handle is closed (or its run ends, killed too). A lock held by another
// for all the tries is another save under way.
SaveStatus LockUserFolder(HANDLE& lock, SavedPlace& place) {
    for (int tries = 1;; ++tries) {
        lock = CreateFileW(program_file.user_lock, GENERIC_READ, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
        if (lock != INVALID_HANDLE_VALUE) return SaveStatus::Saved;
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) {
            char name[kPathBytes];
            if (Utf8FromWide(program_file.user_lock, name, sizeof name)) place.name = ScreenTextOf(name);
            return UserFileFailed(place, error);
        }
        if (tries >= kLockTries) return SaveStatus::Busy;
        Sleep(kLockPauseMs);
    }
}

// Written beside the file, flushed and moved over it: always the old file
// or the new. The folder's lock is held: the new file is no other save's.
SaveStatus ReplaceUserFile(const std::uint8_t* bytes, std::size_t file_bytes, SavedPlace& place) {
    const HANDLE file = CreateFileW(program_file.user_new, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return UserFileFailed(place, GetLastError());
    DWORD error = ERROR_SUCCESS;
    if (SinkWrite(file, bytes, file_bytes) != SaveStatus::Saved || FlushFileBuffers(file) == 0) {
        error = GetLastError();
        if (error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;  // a write that took nothing
    }
    CloseHandle(file);
    // A file open to another cannot be moved over: a run starting reads it
    // for a moment (as may a scanner), so a move refused is tried again.
    for (int tries = 1; error == ERROR_SUCCESS; ++tries) {
        if (MoveFileExW(program_file.user_new, program_file.user_file,
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
            break;
        }
        const DWORD refused = GetLastError();
        if ((refused != ERROR_ACCESS_DENIED && refused != ERROR_SHARING_VIOLATION) || tries >= kMoveTries) {
            error = refused;
        } else {
            Sleep(kLockPauseMs);
        }
    }
    if (error != ERROR_SUCCESS) {
        DeleteFileW(program_file.user_new);
        return UserFileFailed(place, error);
    }
    return SaveStatus::Saved;
}

// The user's file replaced whole, in its folder (made where it is missing),
// while no other save of it is under way.
SaveStatus WriteUserFile(const SettingsRecord& record, const std::uint8_t* kept, SavedPlace& place) {
    if (!FindUserFile()) return SaveStatus::NoUserFolder;
    place.user_file = true;
    place.name = ScreenTextOf(program_file.user_file_utf8);
    std::uint8_t bytes[kMostSettingsFileBytes];
    std::size_t file_bytes = 0;
    if (!MakeSettingsFile(record, kept, bytes, file_bytes)) return SaveStatus::UserFileFailed;
    if (CreateDirectoryW(program_file.user_folder, nullptr) == 0 && GetLastError() != ERROR_ALREADY_EXISTS) {
        return UserFileFailed(place, GetLastError());
    }
    HANDLE lock = INVALID_HANDLE_VALUE;
    SaveStatus status = LockUserFolder(lock, place);
    if (status == SaveStatus::Saved) status = ReplaceUserFile(bytes, file_bytes, place);
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);  // the lock goes with it
    return status;
}

bool LoadSettings(const SettingsRecord& record, std::uint8_t* into) {
    TakeProgramIdentity();
    return ProgramFileIsShared() && ReadUserFile(record, into);
}

SaveStatus SaveSettingsOnHost(const SettingsRecord& record, const std::uint8_t* bytes, SavedPlace& place) {
    if (ProgramFileIsShared()) return WriteUserFile(record, bytes, place);
    return ChangeProgramFile(record.marker, record.marker_count, record.offset, bytes, record.count, place);
}

}  // namespace

bool ProgramFileIsShared() {
    if (!FindProgramPath()) return false;
    constexpr const wchar_t* kSharedFolders[] = {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432", L"SystemRoot"};
    for (const wchar_t* variable : kSharedFolders) {
        if (UnderFolderOf(program_file.program_path, variable)) return true;
    }
    return false;
}

SaveStatus ChangeProgramFile(const std::uint8_t* marker, std::size_t marker_count, std::size_t offset,
                             const std::uint8_t* new_bytes, std::size_t count, SavedPlace& place) {
    if (marker_count == 0 || marker_count > kMostMarkerBytes) return SaveStatus::MarkerMissing;
    if (!FindProgramPath()) return SaveStatus::NotFound;
    const DWORD attributes = GetFileAttributesW(program_file.program_path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return SaveStatus::NotFound;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return SaveStatus::FileNotWritable;
    const HANDLE original = CreateFileW(program_file.program_path, GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (original == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_TOO_MANY_OPEN_FILES ? SaveStatus::TooManyFiles : SaveStatus::NotFound;
    }
    // The file opened must be the one that runs (a test's file: the one
    // there now, unless its identity was taken before).
    FileIdentity opened;
    if (!IdentityOf(original, opened)) {
        CloseHandle(original);
        return SaveStatus::NotFound;
    }
    if (!program_file.running.known) program_file.running = opened;
    if (!SameFile(opened, program_file.running)) {
        CloseHandle(original);
        return SaveStatus::Replaced;
    }
    LARGE_INTEGER size{};
    std::uint64_t marker_at = 0;
    SaveStatus status = GetFileSizeEx(original, &size) != 0 ? FindMarker(SourceOf(original), marker, marker_count, marker_at)
                                                            : SaveStatus::WriteFailed;
    const std::uint64_t file_size = static_cast<std::uint64_t>(size.QuadPart);
    if (status == SaveStatus::Saved && marker_at + offset + count > file_size) status = SaveStatus::OutOfRange;
    if (status != SaveStatus::Saved) {
        CloseHandle(original);
        return status;
    }
    status = MakeAndPlaceCopy(original, file_size, marker_at + offset, new_bytes, count);
    if (status == SaveStatus::NameTaken) {
        char name[kPathBytes];
        const wchar_t* slash = std::wcsrchr(program_file.copy_path, L'\\');
        if (Utf8FromWide(slash != nullptr ? slash + 1 : program_file.copy_path, name, sizeof name)) {
            place.name = ScreenTextOf(name);
        }
    }
    // What is there now is the program of later runs.
    if (status == SaveStatus::Saved) TakeProgramIdentity();
    return status;
}

void ClearCutCopy(const std::uint8_t*, std::size_t, std::size_t, std::size_t) {
    // A save cut short here leaves "<name>.new", which the next save takes
    // for what it is; a later run removes only "<name>.old".
}

void SetProgramFilePath(const char* host_path) {
    program_file.use_test_path = host_path != nullptr &&
                                 WideFromUtf8(host_path, program_file.test_path, kPathUnits);
    program_file.running = FileIdentity{};
}

void SetUnnamedCopies(bool) {
    // Windows makes no unnamed files: the copy always has its name.
}

void TakeProgramFileIdentity() { TakeProgramIdentity(); }

SettingsStore HostSettingsStore() { return SettingsStore{LoadSettings, SaveSettingsOnHost}; }

void RemoveOldProgramCopy() {
    if (!FindProgramPath()) return;
    if (GetFileAttributesW(program_file.old_path) != INVALID_FILE_ATTRIBUTES) {
        DeleteFileW(program_file.old_path);
    }
}
