// The program's own file changed in place of a configuration file: the
// marker is looked for in fixed chunks, a complete new copy is written beside
// the file, flushed, and renamed over the original. The original is only ever
// read, so any failure leaves it as it was.
#include "platform/ProgramFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

inline constexpr std::size_t kPathBytes = 4096;    // a host path, NUL included
inline constexpr std::size_t kChunkBytes = 65536;  // read and written at a time
inline constexpr std::size_t kMaxMarker = 64;      // longest marker looked for
inline constexpr char kSelfExe[] = "/proc/self/exe";
inline constexpr char kCopySuffix[] = ".new-XXXXXX";  // mkstemp's template

// The file a test names instead of the running program's.
struct ProgramFileSetting {
    bool use_test_path = false;
    char test_path[kPathBytes] = {};
};
ProgramFileSetting setting;  // written only by SetProgramFilePath

// Work space, set aside once: the chunk with room for the overlap in front,
// the program file's path and the name of its new copy.
std::uint8_t chunk[kMaxMarker + kChunkBytes];
char program_path[kPathBytes];
char copy_path[kPathBytes];

// The running program's file, or the test's; false if it has no path.
bool FindProgramPath() {
    if (setting.use_test_path) {
        std::memcpy(program_path, setting.test_path, kPathBytes);
        return program_path[0] != '\0';
    }
    const ssize_t length = readlink(kSelfExe, program_path, kPathBytes - 1);
    if (length <= 0) return false;
    program_path[length] = '\0';
    return true;
}

// The copy's name: ".<name>.new-XXXXXX" in the program's own folder.
bool MakeCopyTemplate() {
    const char* slash = std::strrchr(program_path, '/');
    const std::size_t folder_length = slash == nullptr ? 0 : static_cast<std::size_t>(slash - program_path) + 1;
    const char* name = program_path + folder_length;
    const std::size_t name_length = std::strlen(name);
    if (folder_length + 1 + name_length + sizeof kCopySuffix > kPathBytes) return false;
    char* out = copy_path;
    std::memcpy(out, program_path, folder_length);
    out += folder_length;
    *out++ = '.';
    std::memcpy(out, name, name_length);
    out += name_length;
    std::memcpy(out, kCopySuffix, sizeof kCopySuffix);
    return true;
}

// read() that goes on after a signal; -1 on an error.
ssize_t ReadSome(int fd, std::uint8_t* into, std::size_t count) {
    for (;;) {
        const ssize_t got = read(fd, into, count);
        if (got >= 0 || errno != EINTR) return got;
    }
}

bool IsNoRoomError(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// All count bytes, or the reason why not.
ProgramFileStatus WriteAll(int fd, const std::uint8_t* from, std::size_t count) {
    while (count > 0) {
        const ssize_t put = write(fd, from, count);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return IsNoRoomError(errno) ? ProgramFileStatus::DiskFull : ProgramFileStatus::WriteFailed;
        if (put == 0) return ProgramFileStatus::DiskFull;  // nothing more goes onto the device
        from += put;
        count -= static_cast<std::size_t>(put);
    }
    return ProgramFileStatus::Saved;
}

// Where the marker is: found once (at marker_at), never, or more than once.
ProgramFileStatus FindMarker(int fd, const std::uint8_t* marker, std::size_t marker_count,
                             off_t& marker_at) {
    std::size_t kept = 0;  // bytes from the last chunk kept in front: a marker may straddle
    off_t kept_at = 0;     // the file position of chunk[0]
    int found = 0;
    for (;;) {
        const ssize_t got = ReadSome(fd, chunk + kept, kChunkBytes);
        if (got < 0) return ProgramFileStatus::WriteFailed;
        if (got == 0) break;
        const std::size_t held = kept + static_cast<std::size_t>(got);
        for (std::size_t at = 0; at + marker_count <= held; ++at) {
            if (chunk[at] == marker[0] && std::memcmp(chunk + at, marker, marker_count) == 0) {
                if (++found > 1) return ProgramFileStatus::MarkerNotUnique;
                marker_at = kept_at + static_cast<off_t>(at);
            }
        }
        // Fewer than marker_count bytes are kept, so no marker is counted twice.
        const std::size_t keep = held < marker_count - 1 ? held : marker_count - 1;
        std::memmove(chunk, chunk + held - keep, keep);
        kept_at += static_cast<off_t>(held - keep);
        kept = keep;
    }
    return found == 1 ? ProgramFileStatus::Saved : ProgramFileStatus::MarkerMissing;
}

// The whole original into the copy, with the changed bytes put in on the way.
ProgramFileStatus CopyWithChange(int from_fd, int to_fd, off_t file_size, off_t change_at,
                                 const std::uint8_t* new_bytes, std::size_t count) {
    if (lseek(from_fd, 0, SEEK_SET) != 0) return ProgramFileStatus::WriteFailed;
    off_t position = 0;
    for (;;) {
        const ssize_t got = ReadSome(from_fd, chunk, kChunkBytes);
        if (got < 0) return ProgramFileStatus::WriteFailed;
        if (got == 0) break;
        const off_t chunk_end = position + got;
        for (std::size_t i = 0; i < count; ++i) {
            const off_t at = change_at + static_cast<off_t>(i);
            if (at >= position && at < chunk_end) chunk[at - position] = new_bytes[i];
        }
        const ProgramFileStatus put = WriteAll(to_fd, chunk, static_cast<std::size_t>(got));
        if (put != ProgramFileStatus::Saved) return put;
        position = chunk_end;
    }
    // A file that changed length while it was copied is not trusted.
    return position == file_size ? ProgramFileStatus::Saved : ProgramFileStatus::WriteFailed;
}

ProgramFileStatus StatusOfFlush(int error) {
    return IsNoRoomError(error) ? ProgramFileStatus::DiskFull : ProgramFileStatus::WriteFailed;
}

// The rename is made lasting by flushing the folder as well; a folder that
// cannot be flushed does not undo a change already made.
void FlushFolder() {
    char* slash = std::strrchr(copy_path, '/');
    if (slash == nullptr) return;
    *slash = '\0';
    const int fd = open(copy_path[0] == '\0' ? "/" : copy_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    *slash = '/';
    if (fd < 0) return;
    (void)fsync(fd);
    close(fd);
}

// The copy made, filled, flushed and renamed; on failure it is removed.
ProgramFileStatus ReplaceProgramFile(int original_fd, const struct stat& original, off_t change_at,
                                     const std::uint8_t* new_bytes, std::size_t count) {
    if (!MakeCopyTemplate()) return ProgramFileStatus::FolderNotWritable;
    const int copy_fd = mkostemp(copy_path, O_CLOEXEC);
    if (copy_fd < 0) {
        return IsNoRoomError(errno) ? ProgramFileStatus::DiskFull : ProgramFileStatus::FolderNotWritable;
    }

    ProgramFileStatus status = ProgramFileStatus::Saved;
    // The copy keeps the original's owner and group where the user may give
    // them (root may, and anyone may keep their own); otherwise it is the
    // user's, as any file they write. The owner goes first: changing it
    // clears set-id bits, which the permission bits then bring back.
    if (fchown(copy_fd, original.st_uid, original.st_gid) != 0) {
        // Not the user's to give: the copy stays the user's own.
    }
    if (fchmod(copy_fd, original.st_mode & 07777) != 0) status = ProgramFileStatus::WriteFailed;
    if (status == ProgramFileStatus::Saved) {
        status = CopyWithChange(original_fd, copy_fd, original.st_size, change_at, new_bytes, count);
    }
    if (status == ProgramFileStatus::Saved && fsync(copy_fd) != 0) status = StatusOfFlush(errno);
    if (close(copy_fd) != 0 && status == ProgramFileStatus::Saved) status = StatusOfFlush(errno);
    if (status == ProgramFileStatus::Saved && rename(copy_path, program_path) != 0) {
        status = ProgramFileStatus::ReplaceFailed;
    }
    if (status != ProgramFileStatus::Saved) {
        unlink(copy_path);
        return status;
    }
    FlushFolder();
    return status;
}

}  // namespace

ProgramFileStatus ChangeProgramFile(const std::uint8_t* marker, std::size_t marker_count,
                                    std::size_t offset, const std::uint8_t* new_bytes,
                                    std::size_t count) {
    if (marker_count == 0 || marker_count > kMaxMarker) return ProgramFileStatus::MarkerMissing;
    if (!FindProgramPath()) return ProgramFileStatus::NotFound;
    const int fd = open(program_path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ProgramFileStatus::NotFound;
    struct stat original {};
    if (fstat(fd, &original) != 0 || !S_ISREG(original.st_mode)) {
        close(fd);
        return ProgramFileStatus::NotFound;
    }

    // Replacing a file is the folder's business, but a program file made
    // read-only is taken as meant to stay as it is.
    if (access(program_path, W_OK) != 0) {
        close(fd);
        return ProgramFileStatus::FileNotWritable;
    }

    off_t marker_at = 0;
    ProgramFileStatus status = FindMarker(fd, marker, marker_count, marker_at);
    const off_t change_at = marker_at + static_cast<off_t>(offset);
    if (status == ProgramFileStatus::Saved && change_at + static_cast<off_t>(count) > original.st_size) {
        status = ProgramFileStatus::OutOfRange;
    }
    if (status == ProgramFileStatus::Saved) {
        // A file-size limit would otherwise end the program in the middle of
        // the copy (SIGXFSZ); ignored, it makes the write fail instead.
        struct sigaction ignore {};
        struct sigaction before {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        const bool ignored = sigaction(SIGXFSZ, &ignore, &before) == 0;
        status = ReplaceProgramFile(fd, original, change_at, new_bytes, count);
        if (ignored) sigaction(SIGXFSZ, &before, nullptr);
    }
    close(fd);
    return status;
}

void SetProgramFilePath(const char* host_path) {
    setting.use_test_path = host_path != nullptr;
    setting.test_path[0] = '\0';
    if (host_path == nullptr) return;
    std::strncpy(setting.test_path, host_path, kPathBytes - 1);
    setting.test_path[kPathBytes - 1] = '\0';
}
