// The program's own file changed in place of a configuration file: the
// marker is looked for in the running program, a complete new copy is
// written beside the file (unnamed where the file system can make such a
// file), flushed, given its name and renamed over the original. The
// original is only ever read, so any failure leaves it as it was.
#include "platform/host/ProgramFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // renameat
#include <cstring>
#include <ctime>

#include "platform/host/ProgramImage.h"

namespace {

inline constexpr std::size_t kPathBytes = 4096;    // a host path, NUL included
inline constexpr char kSelfExe[] = "/proc/self/exe";
inline constexpr char kDeletedTag[] = " (deleted)";  // what the kernel adds to a removed file's link
inline constexpr char kCopySuffix[] = ".new";        // the copy's name: ".<name>.new"
inline constexpr int kLockTries = 1000;              // a try every 10 ms: 10 s for another save
inline constexpr long kLockPauseNs = 10'000'000;
// Where installed programs live, a package's among them (a Debian package
// puts its programs nowhere else): a file below one is shared by all users.
inline constexpr const char* kSystemPrefixes[] = {"/usr/", "/bin/", "/sbin/", "/lib/", "/lib32/",
                                                  "/lib64/", "/libx32/", "/opt/", "/snap/"};

// The file a test names instead of the running program's, and the work
// space, set aside once: the program file's path (what every run looks at,
// first), and for a save its folder, its name and the name of the copy.
struct ProgramFileState {
    bool use_test_path = false;      // written only by SetProgramFilePath
    bool no_unnamed_copies = false;  // written only by SetUnnamedCopies
    bool path_just_found = false;    // ProgramFileIsShared found program_path, for ClearCutCopy
    bool path_is_running = false;    // FindProgramPath: the file at program_path is the running one
    char program_path[kPathBytes] = {};
    char folder_path[kPathBytes] = {};
    char program_name[kPathBytes] = {};
    char copy_name[kPathBytes] = {};
    char fd_link[64] = {};  // /proc/self/fd/N of an open descriptor
    char test_path[kPathBytes] = {};
};
constinit ProgramFileState program_file;  // written only here

bool IsNoRoomError(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }
bool IsTooManyFiles(int error) { return error == EMFILE || error == ENFILE; }

// The status for a failed open of the program file itself.
SaveStatus StatusOfProgramOpen(int error) {
    return IsTooManyFiles(error) ? SaveStatus::TooManyFiles : SaveStatus::NotFound;
}

// The status for a failed creation of the copy in the folder.
SaveStatus StatusOfCopyOpen(int error) {
    if (IsTooManyFiles(error)) return SaveStatus::TooManyFiles;
    if (IsNoRoomError(error)) return SaveStatus::DiskFull;
    if (error == EEXIST) return SaveStatus::NameTaken;
    if (error == EACCES || error == EPERM || error == EROFS) return SaveStatus::FolderNotWritable;
    return SaveStatus::WriteFailed;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The path the running program was started from. A program whose file has
// been renamed over or removed since reads back with " (deleted)" behind
// it: the path is the one without it (what is there now is checked later),
// and path_is_running is false.
bool FindProgramPath() {
    program_file.path_is_running = true;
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
        if (!really_named) {
            program_file.program_path[n - tag] = '\0';
            program_file.path_is_running = false;
        }
    }
    return true;
}

// The running program itself, wherever its path now leads; a test's file
// is taken as found.
int OpenRunningProgram() {
    return open(program_file.use_test_path ? program_file.program_path : kSelfExe, O_RDONLY | O_CLOEXEC);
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

bool UnderSystemPrefix(const char* path) {
    for (const char* prefix : kSystemPrefixes) {
        if (std::strncmp(path, prefix, std::strlen(prefix)) == 0) return true;
    }
    return false;
}

// May the user write this file or folder? The real user's right, never the
// effective one's. As root, only when it has a write bit at all: root may
// write anything the bits close, but a program file or folder of mode 0555
// is taken as meant to stay as it is.
bool MayWrite(const char* path, const struct stat& info) {
    if (getuid() == 0) return (info.st_mode & 0222) != 0;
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
SaveStatus WriteAll(int fd, const std::uint8_t* from, std::size_t count) {
    while (count > 0) {
        const ssize_t put = write(fd, from, count);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return IsNoRoomError(errno) ? SaveStatus::DiskFull : SaveStatus::WriteFailed;
        if (put == 0) return SaveStatus::DiskFull;  // nothing more goes onto the device
        from += put;
        count -= static_cast<std::size_t>(put);
    }
    return SaveStatus::Saved;
}

// A descriptor as the shared image code reads and writes it.
long long SourceRead(void* file, std::uint8_t* into, std::size_t count) {
    return ReadSome(*static_cast<int*>(file), into, count);
}
bool SourceRewind(void* file) { return lseek(*static_cast<int*>(file), 0, SEEK_SET) == 0; }
SaveStatus SinkWrite(void* file, const std::uint8_t* from, std::size_t count) {
    return WriteAll(*static_cast<int*>(file), from, count);
}
ImageSource SourceOf(int& fd) { return ImageSource{&fd, SourceRead, SourceRewind}; }
ImageSink SinkOf(int& fd) { return ImageSink{&fd, SinkWrite}; }

SaveStatus StatusOfFlush(int error) {
    return IsNoRoomError(error) ? SaveStatus::DiskFull : SaveStatus::WriteFailed;
}

// Waits for any other save of the running program to end (tries times at
// most, once only for 1). The lock is on the running program's file, which
// every save of the file at this path shares while that file is there; one
// that finds the path taken by another file refuses, so two saves never
// both rename.
SaveStatus LockProgram(int fd, int tries_left = kLockTries) {
    for (int tries = 1;; ++tries) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return SaveStatus::Saved;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return SaveStatus::LockFailed;
        if (tries >= tries_left) return SaveStatus::Busy;
        timespec pause{0, kLockPauseNs};
        nanosleep(&pause, nullptr);
    }
}

// Is the file at the program's path still the running program?
SaveStatus CheckStillThere(const struct stat& running) {
    struct stat at_path {};
    if (stat(program_file.program_path, &at_path) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return SaveStatus::NotFound;
        return IsTooManyFiles(errno) ? SaveStatus::TooManyFiles : SaveStatus::Replaced;
    }
    return SameFile(at_path, running) ? SaveStatus::Saved : SaveStatus::Replaced;
}

// The copy, unnamed where the file system can make such a file: a kill
// before it is linked leaves nothing. Elsewhere it is made under its name,
// readable and writable by its owner only (never run half written): a kill
// leaves that one file, which the next run takes for what it is. An
// existing name, a link included, is never opened.
int CreateCopy(int folder_fd, bool& named) {
    named = false;
    if (!program_file.no_unnamed_copies) {
        const int fd = openat(folder_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    }
    named = true;
    return openat(folder_fd, program_file.copy_name, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// /proc/self/fd/N for an open descriptor, into program_file.fd_link.
void FindFdLink(int fd) {
    static constexpr char kFdFolder[] = "/proc/self/fd/";
    std::memcpy(program_file.fd_link, kFdFolder, sizeof kFdFolder - 1);
    char digits[16];
    std::size_t count = 0;
    unsigned number = static_cast<unsigned>(fd);
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    char* at = program_file.fd_link + sizeof kFdFolder - 1;
    while (count > 0) *at++ = digits[--count];
    *at = '\0';
}

// The unnamed copy given the copy's name in the folder; the errno why not.
int NameCopy(int copy_fd, int folder_fd) {
    FindFdLink(copy_fd);
    if (linkat(AT_FDCWD, program_file.fd_link, folder_fd, program_file.copy_name, AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno == EEXIST) return errno;
    // Without /proc, a user with the right to it may link the descriptor itself.
    return linkat(copy_fd, "", folder_fd, program_file.copy_name, AT_EMPTY_PATH) == 0 ? 0 : errno;
}

// Whatever holds the copy's name in the folder: nothing, or a copy a save
// cut short left, which goes (Saved); anything else stays (NameTaken). Only
// a save can have left a regular file of the user's, with one link, that
// holds the program's bytes up to where it ends, but for those a save
// changes. Called with the program's lock held, so no save is under way.
SaveStatus ClearCopyName(int program_fd, int folder_fd, std::uint64_t change_at, std::size_t count) {
    struct stat left {};
    if (fstatat(folder_fd, program_file.copy_name, &left, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? SaveStatus::Saved : SaveStatus::NameTaken;
    }
    if (!S_ISREG(left.st_mode) || left.st_uid != getuid() || left.st_nlink != 1) return SaveStatus::NameTaken;
    int left_fd = openat(folder_fd, program_file.copy_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (left_fd < 0) return SaveStatus::NameTaken;
    struct stat opened {};
    int program = program_fd;
    const bool ours = fstat(left_fd, &opened) == 0 && SameFile(opened, left) &&
                      IsCopyOfProgram(SourceOf(left_fd), SourceOf(program), change_at, count);
    close(left_fd);
    if (!ours) return SaveStatus::NameTaken;
    return unlinkat(folder_fd, program_file.copy_name, 0) == 0 || errno == ENOENT ? SaveStatus::Saved
                                                                                  : SaveStatus::NameTaken;
}

// The copy made, filled, flushed, named and renamed; on failure it is gone.
SaveStatus ReplaceProgramFile(int original_fd, const struct stat& original, int folder_fd,
                              std::uint64_t change_at, const std::uint8_t* new_bytes, std::size_t count) {
    bool named = false;
    int copy_fd = CreateCopy(folder_fd, named);
    if (copy_fd < 0) return StatusOfCopyOpen(errno);

    // The copy has the original's owner and group, or there is no save: the
    // owner may give a file its own group, root any (a group the user is
    // not in, or a folder's own group, would change it). The owner goes
    // first: changing it clears set-id bits, which the permission bits then
    // bring back once the copy is whole.
    SaveStatus status = SaveStatus::Saved;
    struct stat copy {};
    if (fchown(copy_fd, original.st_uid, original.st_gid) != 0) {
        // Whether it holds anyway is seen below.
    }
    if (fstat(copy_fd, &copy) != 0) status = SaveStatus::WriteFailed;
    else if (copy.st_uid != original.st_uid || copy.st_gid != original.st_gid) status = SaveStatus::OwnerNotKept;
    if (status == SaveStatus::Saved) {
        int from_fd = original_fd;
        status = CopyWithChange(SourceOf(from_fd), SinkOf(copy_fd), static_cast<std::uint64_t>(original.st_size),
                                change_at, new_bytes, count);
    }
    if (status == SaveStatus::Saved && fsync(copy_fd) != 0) status = StatusOfFlush(errno);
    if (status == SaveStatus::Saved && fchmod(copy_fd, original.st_mode & 07777) != 0) status = SaveStatus::WriteFailed;
    if (status == SaveStatus::Saved) status = CheckStillThere(original);
    if (status == SaveStatus::Saved && !named) {
        const int error = NameCopy(copy_fd, folder_fd);
        if (error == 0) named = true;
        else status = error == EEXIST ? SaveStatus::NameTaken : SaveStatus::ReplaceFailed;
    }
    if (close(copy_fd) != 0 && status == SaveStatus::Saved) status = StatusOfFlush(errno);
    if (status == SaveStatus::Saved && renameat(folder_fd, program_file.copy_name, folder_fd, program_file.program_name) != 0) {
        status = SaveStatus::ReplaceFailed;
    }
    if (status != SaveStatus::Saved) {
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

// The program's folder, open; -1 with the status why not.
int OpenFolder(SaveStatus& status) {
    const int folder_fd = open(program_file.folder_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd < 0) status = IsTooManyFiles(errno) ? SaveStatus::TooManyFiles : SaveStatus::FolderNotWritable;
    return folder_fd;
}

// Where the bytes to change begin, from the marker.
SaveStatus FindChange(int fd, const struct stat& original, const std::uint8_t* marker, std::size_t marker_count,
                      std::size_t offset, std::size_t count, std::uint64_t& change_at) {
    std::uint64_t marker_at = 0;
    int source_fd = fd;
    const SaveStatus status = FindMarker(SourceOf(source_fd), marker, marker_count, marker_at);
    if (status != SaveStatus::Saved) return status;
    change_at = marker_at + offset;
    if (change_at + count > static_cast<std::uint64_t>(original.st_size)) return SaveStatus::OutOfRange;
    return SaveStatus::Saved;
}

// Everything from the open running program on: the lock, the checks, the
// marker and the copy.
SaveStatus SaveFrom(int fd, const std::uint8_t* marker, std::size_t marker_count, std::size_t offset,
                    const std::uint8_t* new_bytes, std::size_t count) {
    struct stat original {};
    if (fstat(fd, &original) != 0 || !S_ISREG(original.st_mode)) return SaveStatus::NotFound;
    if (!SplitProgramPath()) return SaveStatus::NotFound;

    SaveStatus status = LockProgram(fd);
    if (status != SaveStatus::Saved) return status;
    status = CheckStillThere(original);
    if (status != SaveStatus::Saved) return status;

    // Replacing a file is the folder's business, but a program file made
    // read-only, or another user's, is taken as meant to stay as it is.
    if (original.st_uid != getuid() || !MayWrite(program_file.program_path, original)) {
        return SaveStatus::FileNotWritable;
    }
    const int folder_fd = OpenFolder(status);
    if (folder_fd < 0) return status;
    struct stat folder {};
    if (fstat(folder_fd, &folder) != 0 || !MayWrite(program_file.folder_path, folder)) {
        close(folder_fd);
        return SaveStatus::FolderNotWritable;
    }

    std::uint64_t change_at = 0;
    status = FindChange(fd, original, marker, marker_count, offset, count, change_at);
    if (status == SaveStatus::Saved) status = ClearCopyName(fd, folder_fd, change_at, count);
    if (status == SaveStatus::Saved) {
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

// The copy's name, for a message, as the screen shows it.
void NameInPlace(SavedPlace& place) { place.name = ScreenTextOf(program_file.copy_name); }

}  // namespace

bool ProgramFileIsShared() {
    // The path first: a file under a system prefix is shared whoever owns
    // it (installed programs, as a rule), and nothing more is asked.
    program_file.path_just_found = FindProgramPath();
    if (program_file.path_just_found && UnderSystemPrefix(program_file.program_path)) return true;
    // Then the owner: a file of another user's is shared wherever it lies.
    // The file at the path is the running program unless it has been
    // removed or replaced since; then the running program is asked about.
    // A test's file stands for the running program.
    const char* file = program_file.use_test_path ? program_file.test_path
                       : program_file.path_just_found && program_file.path_is_running ? program_file.program_path
                                                                                      : kSelfExe;
    struct stat info {};
    if (stat(file, &info) != 0) return false;
    return info.st_uid != getuid();
}

SaveStatus ChangeProgramFile(const std::uint8_t* marker, std::size_t marker_count, std::size_t offset,
                             const std::uint8_t* new_bytes, std::size_t count, SavedPlace& place) {
    if (marker_count == 0 || marker_count > kMostMarkerBytes) return SaveStatus::MarkerMissing;
    if (!FindProgramPath()) return SaveStatus::NotFound;
    const int fd = OpenRunningProgram();
    if (fd < 0) return StatusOfProgramOpen(errno);
    const SaveStatus status = SaveFrom(fd, marker, marker_count, offset, new_bytes, count);
    close(fd);  // and with it the lock
    if (status == SaveStatus::NameTaken) NameInPlace(place);
    return status;
}

void ClearCutCopy(const std::uint8_t* marker, std::size_t marker_count, std::size_t offset, std::size_t count) {
    const bool found = program_file.path_just_found || FindProgramPath();
    program_file.path_just_found = false;
    if (!found) return;
    // Nearly always nothing is there, and that one look is all a run costs:
    // the copy's path "<folder>/.<name>.new" is made where it is looked at,
    // the rest only when it is needed.
    const char* slash = std::strrchr(program_file.program_path, '/');
    if (slash == nullptr) return;
    const std::size_t folder_length = static_cast<std::size_t>(slash + 1 - program_file.program_path);
    const std::size_t name_length = std::strlen(slash + 1);
    char copy_path[kPathBytes];
    if (folder_length + 1 + name_length + sizeof kCopySuffix > sizeof copy_path) return;
    std::memcpy(copy_path, program_file.program_path, folder_length);
    copy_path[folder_length] = '.';
    std::memcpy(copy_path + folder_length + 1, slash + 1, name_length);
    std::memcpy(copy_path + folder_length + 1 + name_length, kCopySuffix, sizeof kCopySuffix);
    struct stat left {};
    if (lstat(copy_path, &left) != 0 || !SplitProgramPath()) return;

    const int fd = OpenRunningProgram();
    if (fd < 0) return;
    struct stat original {};
    SaveStatus status = SaveStatus::Saved;
    const int folder_fd = fstat(fd, &original) == 0 ? OpenFolder(status) : -1;
    if (folder_fd >= 0 && LockProgram(fd, 1) == SaveStatus::Saved) {
        std::uint64_t change_at = 0;
        if (FindChange(fd, original, marker, marker_count, offset, count, change_at) == SaveStatus::Saved) {
            (void)ClearCopyName(fd, folder_fd, change_at, count);
        }
    }
    if (folder_fd >= 0) close(folder_fd);
    close(fd);
}

void SetProgramFilePath(const char* host_path) {
    program_file.path_just_found = false;
    program_file.use_test_path = host_path != nullptr;
    program_file.test_path[0] = '\0';
    if (host_path == nullptr) return;
    std::strncpy(program_file.test_path, host_path, kPathBytes - 1);
    program_file.test_path[kPathBytes - 1] = '\0';
}

void SetUnnamedCopies(bool allowed) { program_file.no_unnamed_copies = !allowed; }
