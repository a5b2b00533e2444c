// The program's own file changed on Windows: the marker found in chunks, a
// complete new copy written beside the file and flushed, the running file
// moved aside and the copy moved into its place; on any failure before the
// last move the original stays where and as it was, and no copy is left.
#include "platform/host/ProgramFile.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/windows/WideText.h"
#include "platform/windows/WindowsProgramFile.h"

namespace {

inline constexpr std::size_t kChunkBytes = 65536;  // read and written at a time
inline constexpr std::size_t kMaxMarker = 64;      // longest marker looked for
inline constexpr std::size_t kPathUnits = 4096;

struct ProgramFileState {
    bool use_test_path = false;
    wchar_t test_path[kPathUnits] = {};
    wchar_t program_path[kPathUnits] = {};
    wchar_t copy_path[kPathUnits + 8] = {};
    wchar_t old_path[kPathUnits + 8] = {};
    std::uint8_t chunk[kMaxMarker + kChunkBytes] = {};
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

bool ReadSome(HANDLE file, std::uint8_t* into, std::size_t count, DWORD& got) {
    return ReadFile(file, into, static_cast<DWORD>(count), &got, nullptr) != 0;
}

SaveStatus StatusOfWriteError(DWORD error) {
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return SaveStatus::DiskFull;
    return SaveStatus::WriteFailed;
}

SaveStatus WriteAll(HANDLE file, const std::uint8_t* from, std::size_t count) {
    while (count > 0) {
        DWORD put = 0;
        if (WriteFile(file, from, static_cast<DWORD>(count), &put, nullptr) == 0 || put == 0) {
            return StatusOfWriteError(GetLastError());
        }
        from += put;
        count -= put;
    }
    return SaveStatus::Saved;
}

// Where the one marker begins, read chunk by chunk with the marker's length
// less one kept in front, so that a marker across two chunks is found.
SaveStatus FindMarker(HANDLE file, const std::uint8_t* marker, std::size_t marker_count,
                             std::uint64_t& marker_at) {
    std::uint8_t* chunk = program_file.chunk;
    std::size_t kept = 0;
    std::uint64_t kept_at = 0;  // the file offset of chunk[0]
    int found = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadSome(file, chunk + kept, kChunkBytes, got)) return SaveStatus::WriteFailed;
        if (got == 0) break;
        const std::size_t held = kept + got;
        for (std::size_t i = 0; i + marker_count <= held; ++i) {
            if (std::memcmp(chunk + i, marker, marker_count) == 0) {
                if (++found > 1) return SaveStatus::MarkerNotUnique;
                marker_at = kept_at + i;
            }
        }
        const std::size_t keep = held < marker_count - 1 ? held : marker_count - 1;
        std::memmove(chunk, chunk + held - keep, keep);
        kept_at += held - keep;
        kept = keep;
    }
    return found == 1 ? SaveStatus::Saved : SaveStatus::MarkerMissing;
}

// The whole file into the copy, the count bytes at change_at replaced.
SaveStatus CopyWithChange(HANDLE from, HANDLE to, std::uint64_t change_at,
                                 const std::uint8_t* new_bytes, std::size_t count) {
    LARGE_INTEGER start{};
    if (SetFilePointerEx(from, start, nullptr, FILE_BEGIN) == 0) return SaveStatus::WriteFailed;
    std::uint64_t at = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadSome(from, program_file.chunk, kChunkBytes, got)) return SaveStatus::WriteFailed;
        if (got == 0) return SaveStatus::Saved;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t offset = change_at + i;
            if (offset >= at && offset < at + got) program_file.chunk[offset - at] = new_bytes[i];
        }
        const SaveStatus written = WriteAll(to, program_file.chunk, got);
        if (written != SaveStatus::Saved) return written;
        at += got;
    }
}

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
        default:
            return SaveStatus::WriteFailed;
    }
}

SaveStatus MakeAndPlaceCopy(HANDLE original, std::uint64_t change_at, const std::uint8_t* new_bytes,
                                   std::size_t count) {
    // A copy an earlier save left (cut short between its writes) goes first.
    DeleteFileW(program_file.copy_path);
    const HANDLE copy = CreateFileW(program_file.copy_path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (copy == INVALID_HANDLE_VALUE) return StatusOfCopyCreate(GetLastError());
    SaveStatus status = CopyWithChange(original, copy, change_at, new_bytes, count);
    if (status == SaveStatus::Saved && FlushFileBuffers(copy) == 0) {
        status = StatusOfWriteError(GetLastError());
    }
    CloseHandle(copy);
    CloseHandle(original);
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

}  // namespace

SaveStatus ChangeProgramFile(const std::uint8_t* marker, std::size_t marker_count,
                                    std::size_t offset, const std::uint8_t* new_bytes,
                                    std::size_t count) {
    if (marker_count == 0 || marker_count > kMaxMarker) return SaveStatus::MarkerMissing;
    if (!FindProgramPath()) return SaveStatus::NotFound;
    const DWORD attributes = GetFileAttributesW(program_file.program_path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return SaveStatus::NotFound;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return SaveStatus::FileNotWritable;
    const HANDLE original = CreateFileW(program_file.program_path, GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (original == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_TOO_MANY_OPEN_FILES ? SaveStatus::TooManyFiles
                                                           : SaveStatus::NotFound;
    }
    LARGE_INTEGER size{};
    std::uint64_t marker_at = 0;
    SaveStatus status = GetFileSizeEx(original, &size) != 0 ? FindMarker(original, marker, marker_count, marker_at)
                                                                     : SaveStatus::WriteFailed;
    if (status == SaveStatus::Saved &&
        marker_at + offset + count > static_cast<std::uint64_t>(size.QuadPart)) {
        status = SaveStatus::OutOfRange;
    }
    if (status != SaveStatus::Saved) {
        CloseHandle(original);
        return status;
    }
    return MakeAndPlaceCopy(original, marker_at + offset, new_bytes, count);
}

void SetProgramFilePath(const char* host_path) {
    program_file.use_test_path = host_path != nullptr &&
                                 WideFromUtf8(host_path, program_file.test_path, kPathUnits);
}

void RemoveOldProgramCopy() {
    if (!FindProgramPath()) return;
    if (GetFileAttributesW(program_file.old_path) != INVALID_FILE_ATTRIBUTES) {
        DeleteFileW(program_file.old_path);
    }
}
