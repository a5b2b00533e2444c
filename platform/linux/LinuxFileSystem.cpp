// The POSIX host's file system: folders read with getdents64, entries
// looked at with stat, the working directory, regular files opened, read
// and closed by descriptor; errno values as DOS statuses.
#include "platform/host/HostFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/HostFiles.h"

namespace {

// The device or the file system behind a path is not there to answer: DOS's
// drive not ready (150 + critical error 2).
bool IsDriveNotReady(int host_errno) {
    switch (host_errno) {
        case ENXIO:
        case ENODEV:
#ifdef ENOMEDIUM
        case ENOMEDIUM:
#endif
        case ESTALE:
        case ETIMEDOUT:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Host errors of an open (or of the stat before it) as DOS statuses:
//   ENOENT        2 file not found; 3 path not found when a folder on the way is missing
//   ELOOP         the same: a circle of symbolic links leads to no file
//   ENOTDIR       3 path not found: a component on the way is not a folder
//   ENAMETOOLONG  3 path not found: no such path can exist
//   EMFILE ENFILE 4 too many open files
//   EACCES EPERM EROFS ETXTBSY EISDIR
//                 5 access denied
//   EIO           100 disk read error: the disk failed while the file was looked for
//   ENXIO ENODEV ENOMEDIUM ESTALE ETIMEDOUT
//                 152 drive not ready (critical error 2): the device or the
//                 file system behind the path is not there to answer
//   anything else 5 access denied: it has no DOS code of its own, and the
//                 file was not opened (ENOMEM, EINVAL, EOVERFLOW, ...)
std::uint16_t DosStatusOfOpenError(int host_errno, bool missing_folder) {
    switch (host_errno) {
        case ENOENT:
        case ELOOP:
            return missing_folder ? 3 : 2;
        case ENOTDIR:
        case ENAMETOOLONG:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
        case EISDIR:
            return 5;
        case EIO:
            return 100;
        default:
            return IsDriveNotReady(host_errno) ? 152 : 5;
    }
}

// Host errors of a read as DOS statuses:
//   ENXIO ENODEV ENOMEDIUM ESTALE ETIMEDOUT  152 drive not ready
//   EIO and anything else                    100 disk read error
std::uint16_t DosStatusOfReadError(int host_errno) {
    return IsDriveNotReady(host_errno) ? 152 : 100;
}

// ---- The host's drive and command line ---------------------------------------

namespace {

// Folder entries are read with getdents64 into a static buffer rather than
// with opendir, which takes its buffer from the heap on every call: the
// file layer allocates nothing once the run has started. Opening the folder follows a symbolic link to a folder; a link
// to anything else, or one that leads nowhere, is not a folder to list.
alignas(8) char dirent_buffer[32768];

struct HostDirent64 {  // the record getdents64 writes
    std::uint64_t inode;
    std::int64_t next_offset;
    unsigned short record_length;
    unsigned char type;
    char name[1];
};

// Does the folder that would hold host_path exist? For telling a missing
// file (2) from a missing folder on the way (3).
bool ParentFolderExists(const char* host_path) {
    static char parent[4096];  // a host path, NUL included
    std::snprintf(parent, sizeof parent, "%s", host_path);
    char* slash = std::strrchr(parent, '/');
    if (slash == nullptr) return true;
    if (slash == parent) return true;  // the host root
    *slash = '\0';
    struct stat info;
    return stat(parent, &info) == 0 && S_ISDIR(info.st_mode);
}

std::uint16_t OpenStatus(int host_errno, const char* host_path) {
    const bool leads_nowhere = host_errno == ENOENT || host_errno == ELOOP;
    return DosStatusOfOpenError(host_errno, leads_nowhere && !ParentFolderExists(host_path));
}

}  // namespace

FolderRead HostReadFolder(const char* folder,
                          bool (*take)(void* context, const char* name, const char* short_name), void* context) {
    int fd = -1;
    do {
        fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return FolderRead::NotOpened;
    FolderRead read = FolderRead::Whole;
    for (;;) {
        const long got = syscall(SYS_getdents64, fd, dirent_buffer, sizeof dirent_buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) read = FolderRead::Stopped;
            break;
        }
        for (long at = 0; at < got && read == FolderRead::Whole;) {
            const auto* entry = reinterpret_cast<const HostDirent64*>(dirent_buffer + at);
            at += entry->record_length;
            const char* name = entry->name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            if (!take(context, name, "")) read = FolderRead::Stopped;
        }
        if (read != FolderRead::Whole) break;
    }
    close(fd);
    return read;
}

bool HostEntryExists(const char* path) {
    struct stat info;
    return lstat(path, &info) == 0;
}

bool HostIsFolder(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder as the kernel reached it: the link its open descriptor has
// under /proc, every link and ".." on the way resolved.
bool HostPhysicalFolder(const char* folder, char* out, std::size_t capacity) {
    int fd = -1;
    do {
        fd = open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, out, capacity);
    close(fd);
    if (length <= 0 || static_cast<std::size_t>(length) >= capacity || out[0] != '/') return false;
    out[length] = '\0';
    return true;
}

// The working directory as the host names it. When it has been removed
// (getcwd fails), the path it last had: the kernel's link for it without
// its " (deleted)" mark, else the shell's PWD. When it is longer than a
// host path may be, as much of it as the shell's PWD tells.
WorkingDirectory HostWorkingDirectory(char* out, std::size_t capacity) {
    if (getcwd(out, capacity) != nullptr) return WorkingDirectory::Named;
    const int cwd_error = errno;  // before getenv, which may set it
    const char* pwd = std::getenv("PWD");
    if (cwd_error == ENAMETOOLONG || cwd_error == ERANGE) {
        out[0] = '\0';
        if (pwd != nullptr && pwd[0] == '/') {
            std::strncpy(out, pwd, capacity - 1);
            out[capacity - 1] = '\0';
        }
        return WorkingDirectory::TooLong;
    }
    const ssize_t length = readlink("/proc/self/cwd", out, capacity - 1);
    if (length > 0 && out[0] == '/') {
        out[length] = '\0';
        static constexpr char kDeleted[] = " (deleted)";
        constexpr std::size_t kDeletedLength = sizeof kDeleted - 1;
        const std::size_t n = static_cast<std::size_t>(length);
        if (n > kDeletedLength && std::strcmp(out + n - kDeletedLength, kDeleted) == 0) {
            out[n - kDeletedLength] = '\0';
        }
        return WorkingDirectory::Gone;
    }
    if (pwd != nullptr && pwd[0] == '/' && std::strlen(pwd) < capacity) {
        std::strcpy(out, pwd);
        return WorkingDirectory::Gone;
    }
    std::strcpy(out, "/");
    return WorkingDirectory::Unknown;
}

// A POSIX folder has no device names: /dev holds the devices, by path.
bool HostNamesDevice(const std::uint8_t*, std::size_t) { return false; }

std::uint16_t HostCheckRegularFile(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0) return OpenStatus(errno, path);
    return S_ISREG(info.st_mode) ? 0 : 5;
}

std::uint16_t HostOpenRegularFile(const char* path, std::uint8_t access_code, int& handle) {
    const int flags = access_code == 1 ? O_WRONLY : access_code == 2 ? O_RDWR : O_RDONLY;
    int fd = -1;
    do {
        fd = open(path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);  // a signal came: the open is made again
    if (fd < 0) return OpenStatus(errno, path);
    // It may have been swapped for something else since it was looked at.
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return 5;
    }
    handle = fd;
    return 0;
}

long HostReadFile(int handle, void* into, std::size_t count, std::uint16_t& status) {
    for (;;) {
        const ssize_t got = read(handle, into, count);
        if (got >= 0) return static_cast<long>(got);
        if (errno == EINTR) continue;  // an interrupted call is made again
        status = DosStatusOfReadError(errno);
        return -1;
    }
}

void HostCloseFile(int handle) { close(handle); }

std::uint16_t HostFileSize(int handle, std::uint64_t& bytes) {
    struct stat info;
    if (fstat(handle, &info) != 0 || info.st_size < 0) return 100;
    bytes = static_cast<std::uint64_t>(info.st_size);
    return 0;
}

// One tree, one drive: C: is the host's root.
std::uint8_t HostRootDrive() { return 'C'; }

void AddOtherHostDrives() {}

bool HostOtherDriveArgument(const char*, PathText&) { return false; }

std::uint16_t HostNetworkRoot(const char*, char*, std::size_t) { return 3; }

bool HostOwnPath(const char* path, char* out, std::size_t capacity) {
    const std::size_t length = std::strlen(path);
    if (length >= capacity) return false;
    std::memcpy(out, path, length + 1);
    return true;
}
