// The settings store on a POSIX host: the program file when it is the
// user's to write, else the user's own file, $XDG_CONFIG_HOME/struvu/colours
// ($HOME/.config/struvu/colours without it), read and written as the real
// user (a set-user-ID program writes no file of the user's as its owner),
// replaced whole by a rename so that it is always the old file or the new.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/ProgramFile.h"
#include "platform/host/ProgramImage.h"
#include "platform/host/SettingsFile.h"

namespace {

inline constexpr std::size_t kPathBytes = 4096;
inline constexpr char kFolderInConfig[] = "/struvu";
inline constexpr char kFileInFolder[] = "/colours";
inline constexpr char kNewFileInFolder[] = "/colours.new";  // the name a file takes before its rename

struct UserSettingsState {
    char config_path[kPathBytes] = {};  // the folder for the user's own settings ($XDG_CONFIG_HOME)
    char folder_path[kPathBytes] = {};  // .../struvu
    char file_path[kPathBytes] = {};    // .../struvu/colours
    char new_path[kPathBytes] = {};     // .../struvu/colours.new
    char fd_link[64] = {};              // /proc/self/fd/N
    char why[160] = {};                 // a reason with the host's error text in it
};
constinit UserSettingsState user_settings;  // written only here

// The effective user and group, as the process had them before it took the
// real ones.
struct HeldIds {
    uid_t uid = 0;
    gid_t gid = 0;
    bool changed = false;
};

// The real user and group made the effective ones, so that every file
// looked at or made is theirs. False when they could not be taken.
bool TakeRealIds(HeldIds& held) {
    // Both users in one call, both groups in another.
    uid_t real_uid = 0;
    uid_t saved_uid = 0;
    gid_t real_gid = 0;
    gid_t saved_gid = 0;
    if (getresuid(&real_uid, &held.uid, &saved_uid) != 0 || getresgid(&real_gid, &held.gid, &saved_gid) != 0) {
        return false;
    }
    held.changed = held.uid != real_uid || held.gid != real_gid;
    if (!held.changed) return true;
    // The group first, while the effective user may still change it.
    return setegid(real_gid) == 0 && seteuid(real_uid) == 0;
}

void GiveBackIds(const HeldIds& held) {
    if (!held.changed) return;
    if (seteuid(held.uid) != 0 || setegid(held.gid) != 0) {
        // The run goes on with the real user's rights, the lesser.
    }
}

bool Joined(char* into, const char* first, const char* second) {
    return std::snprintf(into, kPathBytes, "%s%s", first, second) < static_cast<int>(kPathBytes);
}

// The user's file's path. False where the user has no folder to keep files
// in (neither variable an absolute path). Only the file's path is written
// here: a run that reads the file touches no more.
bool FindUserFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return std::snprintf(user_settings.file_path, kPathBytes, "%s%s%s", config, kFolderInConfig, kFileInFolder) <
               static_cast<int>(kPathBytes);
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return false;
    return std::snprintf(user_settings.file_path, kPathBytes, "%s/.config%s%s", home, kFolderInConfig,
                         kFileInFolder) < static_cast<int>(kPathBytes);
}

// The folders above the file, and the name it takes before its rename,
// from the file's path.
bool FindUserFolders() {
    const std::size_t file_length = std::strlen(user_settings.file_path);
    const std::size_t folder_length = file_length - (sizeof kFileInFolder - 1);
    const std::size_t config_length = folder_length - (sizeof kFolderInConfig - 1);
    std::memcpy(user_settings.config_path, user_settings.file_path, config_length);
    user_settings.config_path[config_length] = '\0';
    std::memcpy(user_settings.folder_path, user_settings.file_path, folder_length);
    user_settings.folder_path[folder_length] = '\0';
    return Joined(user_settings.new_path, user_settings.folder_path, kNewFileInFolder);
}

const char* WhyWithError(const char* what, int error) {
    std::snprintf(user_settings.why, sizeof user_settings.why, "%s (%s)", what, std::strerror(error));
    return user_settings.why;
}

// The user's file read and checked; a file that is there and not taken
// leaves its line for the end of the run.
bool ReadUserFile(const SettingsRecord& record, std::uint8_t* into) {
    if (!FindUserFile()) return false;
    const int fd = open(user_settings.file_path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            HoldSettingsWarning(user_settings.file_path, WhyWithError("it cannot be read", errno));
        }
        return false;
    }
    std::uint8_t file[kMostSettingsFileBytes + 1];
    std::size_t held = 0;
    struct stat info {};
    const char* why = nullptr;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "it is not a regular file";
    } else {
        for (;;) {
            const ssize_t got = read(fd, file + held, sizeof file - held);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) why = WhyWithError("it cannot be read", errno);
            if (got <= 0) break;
            held += static_cast<std::size_t>(got);
            if (held == sizeof file) break;
        }
    }
    close(fd);
    if (why == nullptr && TakeSettingsFile(record, file, held, into, why)) return true;
    HoldSettingsWarning(user_settings.file_path, why);
    return false;
}

// A folder made if it is not there yet.
bool EnsureFolder(const char* path, mode_t mode) {
    if (mkdir(path, mode) == 0 || errno == EEXIST) {
        struct stat info {};
        return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
    }
    return false;
}

SaveStatus StatusOfWrite(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG ? SaveStatus::DiskFull : SaveStatus::UserFileFailed;
}

// A "colours.new" that a save cut short left: the user's own regular file,
// never longer than a whole one. Anything else of that name stays.
bool ClearLeftNewFile(std::size_t file_bytes) {
    struct stat left {};
    if (lstat(user_settings.new_path, &left) != 0) return errno == ENOENT;
    if (!S_ISREG(left.st_mode) || left.st_uid != getuid() || left.st_nlink != 1 ||
        left.st_size > static_cast<off_t>(file_bytes)) {
        return false;
    }
    return unlink(user_settings.new_path) == 0 || errno == ENOENT;
}

// The new file, unnamed where the file system can make one, else under
// "colours.new"; -1 with errno.
int CreateNewFile(bool& named) {
    named = false;
    const int fd = open(user_settings.folder_path, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    named = true;
    return open(user_settings.new_path, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// The user's file replaced whole: written beside it, flushed, renamed over it.
SaveStatus WriteUserFile(const SettingsRecord& record, const std::uint8_t* bytes, SavedPlace& place) {
    if (!FindUserFile()) return SaveStatus::NoUserFolder;
    if (!FindUserFolders()) return SaveStatus::UserFileFailed;
    place.user_file = true;
    place.name = ScreenTextOf(user_settings.file_path);
    std::uint8_t file[kMostSettingsFileBytes];
    std::size_t file_bytes = 0;
    if (!MakeSettingsFile(record, bytes, file, file_bytes)) return SaveStatus::UserFileFailed;
    // The folders as the XDG rules make them: the user's settings folder
    // for them alone.
    if (!EnsureFolder(user_settings.config_path, 0700) || !EnsureFolder(user_settings.folder_path, 0755)) {
        return SaveStatus::UserFileFailed;
    }
    if (!ClearLeftNewFile(file_bytes)) {
        place.name = ScreenTextOf(user_settings.new_path);
        return SaveStatus::NameTaken;
    }
    bool named = false;
    const int fd = CreateNewFile(named);
    if (fd < 0) {
        if (errno == EEXIST) place.name = ScreenTextOf(user_settings.new_path);
        return errno == EEXIST ? SaveStatus::NameTaken : StatusOfWrite(errno);
    }
    SaveStatus status = SaveStatus::Saved;
    const ssize_t put = write(fd, file, file_bytes);
    if (put != static_cast<ssize_t>(file_bytes)) status = put < 0 ? StatusOfWrite(errno) : SaveStatus::DiskFull;
    if (status == SaveStatus::Saved && fsync(fd) != 0) status = StatusOfWrite(errno);
    if (status == SaveStatus::Saved && !named) {
        std::snprintf(user_settings.fd_link, sizeof user_settings.fd_link, "/proc/self/fd/%d", fd);
        if (linkat(AT_FDCWD, user_settings.fd_link, AT_FDCWD, user_settings.new_path, AT_SYMLINK_FOLLOW) == 0) {
            named = true;
        } else {
            status = errno == EEXIST ? SaveStatus::NameTaken : SaveStatus::UserFileFailed;
            if (status == SaveStatus::NameTaken) place.name = ScreenTextOf(user_settings.new_path);
        }
    }
    if (close(fd) != 0 && status == SaveStatus::Saved) status = StatusOfWrite(errno);
    if (status == SaveStatus::Saved && rename(user_settings.new_path, user_settings.file_path) != 0) {
        status = SaveStatus::UserFileFailed;
    }
    if (status != SaveStatus::Saved) {
        if (named) unlink(user_settings.new_path);
        return status;
    }
    const int folder_fd = open(user_settings.folder_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd >= 0) {
        (void)fsync(folder_fd);  // the rename made lasting; a folder that cannot be flushed undoes nothing
        close(folder_fd);
    }
    return status;
}

bool LoadSettings(const SettingsRecord& record, std::uint8_t* into) {
    HeldIds held;
    bool loaded = false;
    if (TakeRealIds(held)) {
        if (ProgramFileIsShared()) {
            loaded = ReadUserFile(record, into);
        } else {
            ClearCutCopy(record.marker, record.marker_count, record.offset, record.count);
        }
    }
    GiveBackIds(held);
    return loaded;
}

SaveStatus SaveSettingsOnHost(const SettingsRecord& record, const std::uint8_t* bytes, SavedPlace& place) {
    HeldIds held;
    SaveStatus status = SaveStatus::FileNotWritable;
    if (TakeRealIds(held)) {
        status = ProgramFileIsShared()
                     ? WriteUserFile(record, bytes, place)
                     : ChangeProgramFile(record.marker, record.marker_count, record.offset, bytes, record.count, place);
    }
    GiveBackIds(held);
    return status;
}

}  // namespace

SettingsStore HostSettingsStore() { return SettingsStore{LoadSettings, SaveSettingsOnHost}; }
