// The program's own file changed in place of a configuration file: the
// marker is looked for in fixed chunks of the running program, a complete new
// copy is written beside the file as an unnamed file, flushed, given a name
// and renamed over the original. The original is only ever read, so any
// failure leaves it as it was.
#include "platform/host/ProgramFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

inline constexpr std::size_t kPathBytes = 4096;    // a host path, NUL included
inline constexpr std::size_t kChunkBytes = 65536;  // read and written at a time
inline constexpr std::size_t kMaxMarker = 64;      // longest marker looked for
inline constexpr char kSelfExe[] = "/proc/self/exe";
inline constexpr char kDeletedTag[] = " (deleted)";  // what the kernel adds to a removed file's link
inline constexpr char kCopySuffix[] = ".new";        // the copy's name: ".<name>.new"
inline constexpr int kLockTries = 1000;              // a try every 10 ms: 10 s for another save
inline constexpr long kLockPauseNs = 10'000'000;

// The file a test names instead of the running program's, and the work
// space, set aside once: the chunk with room for the overlap in front, the
// program file's path, its folder, its name and the name of the copy.
struct ProgramFileState {
    bool use_test_path = false;      // written only by SetProgramFilePath
    char test_path[kPathBytes] = {};
    std::uint8_t chunk[kMaxMarker + kChunkBytes] = {};
    char program_path[kPathBytes] = {};
    char folder_path[kPathBytes] = {};
    char program_name[kPathBytes] = {};
    char copy_name[kPathBytes] = {};
    char fd_link[64] = {};  // /proc/self/fd/N of an open descriptor
};
constinit ProgramFileState program_file;  // written only here

bool IsNoRoomError(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }
bool IsTooManyFiles(int error) { return error == EMFILE || error == ENFILE; }

// The status for a failed open of the program file itself.
ProgramFileStatus StatusOfProgramOpen(int error) {
    return IsTooManyFiles(error) ? ProgramFileStatus::TooManyFiles : ProgramFileStatus::NotFound;
}

// The status for a failed creation of the copy in the folder.
ProgramFileStatus StatusOfCopyOpen(int error) {
    if (IsTooManyFiles(error)) return ProgramFileStatus::TooManyFiles;
    if (IsNoRoomError(error)) return ProgramFileStatus::DiskFull;
    if (error == EACCES || error == EPERM || error == EROFS) return ProgramFileStatus::FolderNotWritable;
    return ProgramFileStatus::WriteFailed;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The path the running program was started from. A program whose file has
// been renamed over or removed since reads back with " (deleted)" behind
// it: the path is the one without it (what is there now is checked later).
bool FindProgramPath() {
    if (program_file.use_test_path) {
        std::memcpy(program_file.program_path, program_file.test_path, kPathBytes);
        return program_file.program_path[0] != '\0';
    }
    const ssize_t length = readlink(kSelfExe, program_file.program_path, kPathBytes - 1);
    if (length <= 0) return false;
    program_file.program_path[length] = '\0';
    const std::size_t tag = sizeof kDeletedTag - 1;
    const std::size_t n = static_cast<std::size_t>(length);
    if (n > tag && std::strcmp(program_file.program_path + n - tag, kDeletedTag) == 0) {
        struct stat at_path {};
        struct stat running {};
        // A file really named so, and still the one running, keeps its name.
        const bool really_named = stat(program_file.program_path, &at_path) == 0 && stat(kSelfExe, &running) == 0 &&
                                  SameFile(at_path, running);
        if (!really_named) program_file.program_path[n - tag] = '\0';
    }
    return true;
}

// The folder, the name and the copy's name ".<name>.new" from the path.
bool SplitProgramPath() {
    const char* slash = std::strrchr(program_file.program_path, '/');
    const char* name = slash == nullptr ? program_file.program_path : slash + 1;
    const std::size_t folder_length = slash == nullptr ? 0 : static_cast<std::size_t>(slash - program_file.program_path);
    const std::size_t name_length = std::strlen(name);
    if (name_length == 0 || 1 + name_length + sizeof kCopySuffix > kPathBytes) return false;
    if (slash == nullptr) {
        std::strcpy(program_file.folder_path, ".");
    } else if (folder_length == 0) {
        std::strcpy(program_file.folder_path, "/");
    } else {
        std::memcpy(program_file.folder_path, program_file.program_path, folder_length);
        program_file.folder_path[folder_length] = '\0';
    }
    std::memcpy(program_file.program_name, name, name_length + 1);
    program_file.copy_name[0] = '.';
    std::memcpy(program_file.copy_name + 1, name, name_length);
    std::memcpy(program_file.copy_name + 1 + name_length, kCopySuffix, sizeof kCopySuffix);
    return true;
}

// May the user write this file or folder? As root, only when it has a
// write bit at all: root may write anything the bits close, but a program
// file or folder of mode 0555 is taken as meant to stay as it is.
bool MayWrite(const char* path, const struct stat& info) {
    if (geteuid() == 0) return (info.st_mode & 0222) != 0;
    return access(path, W_OK) == 0;
}

// read() that goes on after a signal; -1 on an error.
ssize_t ReadSome(int fd, std::uint8_t* into, std::size_t count) {
    for (;;) {
        const ssize_t got = read(fd, into, count);
        if (got >= 0 || errno != EINTR) return got;
    }
}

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
        const ssize_t got = ReadSome(fd, program_file.chunk + kept, kChunkBytes);
        if (got < 0) return ProgramFileStatus::WriteFailed;
        if (got == 0) break;
        const std::size_t held = kept + static_cast<std::size_t>(got);
        for (std::size_t at = 0; at + marker_count <= held; ++at) {
            if (program_file.chunk[at] == marker[0] && std::memcmp(program_file.chunk + at, marker, marker_count) == 0) {
                if (++found > 1) return ProgramFileStatus::MarkerNotUnique;
                marker_at = kept_at + static_cast<off_t>(at);
            }
        }
        // Fewer than marker_count bytes are kept, so no marker is counted twice.
        const std::size_t keep = held < marker_count - 1 ? held : marker_count - 1;
        std::memmove(program_file.chunk, program_file.chunk + held - keep, keep);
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
        const ssize_t got = ReadSome(from_fd, program_file.chunk, kChunkBytes);
        if (got < 0) return ProgramFileStatus::WriteFailed;
        if (got == 0) break;
        const off_t chunk_end = position + got;
        for (std::size_t i = 0; i < count; ++i) {
            const off_t at = change_at + static_cast<off_t>(i);
            if (at >= position && at < chunk_end) program_file.chunk[at - position] = new_bytes[i];
        }
        const ProgramFileStatus put = WriteAll(to_fd, program_file.chunk, static_cast<std::size_t>(got));
        if (put != ProgramFileStatus::Saved) return put;
        position = chunk_end;
    }
    // A file that changed length while it was copied is not trusted.
    return position == file_size ? ProgramFileStatus::Saved : ProgramFileStatus::WriteFailed;
}

ProgramFileStatus StatusOfFlush(int error) {
    return IsNoRoomError(error) ? ProgramFileStatus::DiskFull : ProgramFileStatus::WriteFailed;
}

// Waits for any other save of the running program to end. The lock is on
// the running program's file, which every save of the file at this path
// shares while that file is there; one that finds the path taken by another
// file refuses, so two saves never both rename.
ProgramFileStatus LockProgram(int fd) {
    for (int tries = 0;; ++tries) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return ProgramFileStatus::Saved;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return ProgramFileStatus::LockFailed;
        if (tries >= kLockTries) return ProgramFileStatus::Busy;
        timespec pause{0, kLockPauseNs};
        nanosleep(&pause, nullptr);
    }
}

// Is the file at the program's path still the running program?
ProgramFileStatus CheckStillThere(const struct stat& running) {
    struct stat at_path {};
    if (stat(program_file.program_path, &at_path) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ProgramFileStatus::NotFound;
        return IsTooManyFiles(errno) ? ProgramFileStatus::TooManyFiles : ProgramFileStatus::Replaced;
    }
    return SameFile(at_path, running) ? ProgramFileStatus::Saved : ProgramFileStatus::Replaced;
}

// The copy, unnamed where the file system can make such a file: a kill
// before it is linked leaves nothing. Elsewhere it is made under its name.
int CreateCopy(int folder_fd, bool& named) {
    named = false;
    const int fd = openat(folder_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    named = true;
    return openat(folder_fd, program_file.copy_name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
}

// The unnamed copy given the copy's name in the folder.
bool NameCopy(int copy_fd, int folder_fd) {
    std::snprintf(program_file.fd_link, sizeof program_file.fd_link, "/proc/self/fd/%d", copy_fd);
    if (linkat(AT_FDCWD, program_file.fd_link, folder_fd, program_file.copy_name, AT_SYMLINK_FOLLOW) == 0) return true;
    // Without /proc, a user with the right to it may link the descriptor itself.
    return linkat(copy_fd, "", folder_fd, program_file.copy_name, AT_EMPTY_PATH) == 0;
}

// A copy under the copy's name can only be one that a save killed between
// naming it and renaming it left: the lock is held, so no save of this file
// is under way. Only a regular file of that one name is removed.
void RemoveDeadCopy(int folder_fd) {
    struct stat info {};
    if (fstatat(folder_fd, program_file.copy_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
        unlinkat(folder_fd, program_file.copy_name, 0);
    }
}

// The copy made, filled, flushed, named and renamed; on failure it is gone.
ProgramFileStatus ReplaceProgramFile(int original_fd, const struct stat& original, int folder_fd,
                                     off_t change_at, const std::uint8_t* new_bytes, std::size_t count) {
    RemoveDeadCopy(folder_fd);
    bool named = false;
    const int copy_fd = CreateCopy(folder_fd, named);
    if (copy_fd < 0) return StatusOfCopyOpen(errno);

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
    if (status == ProgramFileStatus::Saved) status = CheckStillThere(original);
    if (status == ProgramFileStatus::Saved && !named) {
        if (!NameCopy(copy_fd, folder_fd)) status = ProgramFileStatus::ReplaceFailed;
        else named = true;
    }
    if (close(copy_fd) != 0 && status == ProgramFileStatus::Saved) status = StatusOfFlush(errno);
    if (status == ProgramFileStatus::Saved && renameat(folder_fd, program_file.copy_name, folder_fd, program_file.program_name) != 0) {
        status = ProgramFileStatus::ReplaceFailed;
    }
    if (status != ProgramFileStatus::Saved) {
        if (named) unlinkat(folder_fd, program_file.copy_name, 0);
        return status;
    }
    // The rename is made lasting by flushing the folder as well; a folder
    // that cannot be flushed does not undo a change already made.
    (void)fsync(folder_fd);
    return status;
}

// The signals that end or stop the run, held back while the file is being
// replaced.
void BlockEndingSignals(sigset_t& before) {
    sigset_t held;
    sigemptyset(&held);
    constexpr int kHeld[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
    for (const int signal_number : kHeld) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, &before);
}

// Everything from the open running program on: the lock, the checks, the
// marker and the copy.
ProgramFileStatus SaveFrom(int fd, const std::uint8_t* marker, std::size_t marker_count,
                           std::size_t offset, const std::uint8_t* new_bytes, std::size_t count) {
    struct stat original {};
    if (fstat(fd, &original) != 0 || !S_ISREG(original.st_mode)) return ProgramFileStatus::NotFound;
    if (!SplitProgramPath()) return ProgramFileStatus::NotFound;

    ProgramFileStatus status = LockProgram(fd);
    if (status != ProgramFileStatus::Saved) return status;
    status = CheckStillThere(original);
    if (status != ProgramFileStatus::Saved) return status;

    // Replacing a file is the folder's business, but a program file made
    // read-only is taken as meant to stay as it is.
    if (!MayWrite(program_file.program_path, original)) return ProgramFileStatus::FileNotWritable;

    const int folder_fd = open(program_file.folder_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd < 0) {
        return IsTooManyFiles(errno) ? ProgramFileStatus::TooManyFiles : ProgramFileStatus::FolderNotWritable;
    }
    struct stat folder {};
    if (fstat(folder_fd, &folder) != 0 || !MayWrite(program_file.folder_path, folder)) {
        close(folder_fd);
        return ProgramFileStatus::FolderNotWritable;
    }

    off_t marker_at = 0;
    status = FindMarker(fd, marker, marker_count, marker_at);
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
        sigset_t mask_before;
        BlockEndingSignals(mask_before);
        status = ReplaceProgramFile(fd, original, folder_fd, change_at, new_bytes, count);
        sigprocmask(SIG_SETMASK, &mask_before, nullptr);
        if (ignored) sigaction(SIGXFSZ, &before, nullptr);
    }
    close(folder_fd);
    return status;
}

}  // namespace

ProgramFileStatus ChangeProgramFile(const std::uint8_t* marker, std::size_t marker_count,
                                    std::size_t offset, const std::uint8_t* new_bytes,
                                    std::size_t count) {
    if (marker_count == 0 || marker_count > kMaxMarker) return ProgramFileStatus::MarkerMissing;
    if (!FindProgramPath()) return ProgramFileStatus::NotFound;
    // The running program itself, wherever its path now leads; a test's
    // file is taken as found.
    const int fd = open(program_file.use_test_path ? program_file.program_path : kSelfExe, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return StatusOfProgramOpen(errno);
    const ProgramFileStatus status = SaveFrom(fd, marker, marker_count, offset, new_bytes, count);
    close(fd);  // and with it the lock
    return status;
}

void SetProgramFilePath(const char* host_path) {
    program_file.use_test_path = host_path != nullptr;
    program_file.test_path[0] = '\0';
    if (host_path == nullptr) return;
    std::strncpy(program_file.test_path, host_path, kPathBytes - 1);
    program_file.test_path[kPathBytes - 1] = '\0';
}
