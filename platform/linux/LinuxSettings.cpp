// The settings store on a POSIX host: the program file when it is the
// user's to write, else the user's own file, $XDG_CONFIG_HOME/struvu/colours
// ($HOME/.config/struvu/colours without it), read and written as the real
// user (a set-user-ID program writes no file of the user's as its owner),
// replaced whole by a rename so that it is always the old file or the new.
// Saves into one folder take turns (a lock on the folder), so that one never
// takes another's new file for a file in its way.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/host/ProgramFile.h"
#include "platform/host/ProgramImage.h"
#include "platform/host/SettingsFile.h"

namespace {

inline constexpr std::size_t kPathBytes = 4096;
inline constexpr char kFolderInConfig[] = "/struvu";
inline constexpr char kFileInFolder[] = "/colours";
inline constexpr char kNewFileInFolder[] = "/colours.new";  // the name a file takes before its rename
inline constexpr mode_t kFolderMode = 0700;                 // a folder made for the user's settings
inline constexpr int kLockTries = 1000;                     // a try every 10 ms: 10 s for another save
inline constexpr long kLockPauseNs = 10'000'000;

struct UserSettingsState {
    char folder_path[kPathBytes] = {};  // $XDG_CONFIG_HOME/struvu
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

// The folder above the file, and the name it takes before its rename,
// from the file's path.
bool FindUserFolders() {
    const std::size_t file_length = std::strlen(user_settings.file_path);
    const std::size_t folder_length = file_length - (sizeof kFileInFolder - 1);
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

SaveStatus StatusOfWrite(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG ? SaveStatus::DiskFull : SaveStatus::UserFileFailed;
}

// A failure the screen names: the file or folder, and the host's reason.
SaveStatus Failed(SavedPlace& place, const char* path, int error) {
    place.name = ScreenTextOf(path);
    place.reason = ScreenTextOf(std::strerror(error));
    return StatusOfWrite(error);
}

// 0 when path (the first length bytes of the text) is a folder, through a
// link too, or was just made one; else the error.
int MadeFolder(char* path, std::size_t length) {
    const char kept = path[length];
    path[length] = '\0';
    int error = 0;
    if (mkdir(path, kFolderMode) != 0) {
        error = errno;
        struct stat info {};
        if (error == EEXIST) error = stat(path, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    }
    path[length] = kept;
    return error;
}

// The settings folder made with every folder above it that is missing, as
// "mkdir -p" makes them, each for the user alone. The folder itself is
// tried first: where it is there, nothing more is asked. A failure names
// the folder that could not be made and why.
SaveStatus MakeUserFolders(SavedPlace& place) {
    char* const path = user_settings.folder_path;
    const std::size_t length = std::strlen(path);
    // Up from the folder to the first that is there or could be made (a
    // file in the way is found on the way down, and named).
    std::size_t end = length;
    int error = MadeFolder(path, end);
    while (error == ENOENT || error == ENOTDIR) {
        std::size_t cut = end;
        while (cut > 0 && path[cut - 1] != '/') --cut;
        while (cut > 0 && path[cut - 1] == '/') --cut;
        if (cut == 0) break;  // nothing above but the root
        end = cut;
        error = MadeFolder(path, end);
    }
    // Then down again, a level at a time.
    while (error == 0 && end < length) {
        while (end < length && path[end] == '/') ++end;
        while (end < length && path[end] != '/') ++end;
        error = MadeFolder(path, end);
    }
    if (error == 0) return SaveStatus::Saved;
    const char kept = path[end];
    path[end] = '\0';
    const SaveStatus status = Failed(place, path, error);
    path[end] = kept;
    return status;
}

// The settings folder opened, and held for this save alone: another save's
// new file is never taken for one a save cut short left. A folder that
// cannot be opened for reading (one of mode 0300), or a file system that
// locks nothing (some network ones), leaves the save as it was, without
// turns; a lock held for all the tries is another save under way.
SaveStatus LockUserFolder(int& folder_fd) {
    folder_fd = open(user_settings.folder_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd < 0) return SaveStatus::Saved;  // what stops the save, if anything, is told by the steps after
    for (int tries = 1;; ++tries) {
        if (flock(folder_fd, LOCK_EX | LOCK_NB) == 0) return SaveStatus::Saved;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return SaveStatus::Saved;  // no turns where there are no locks
        if (tries >= kLockTries) return SaveStatus::Busy;
        timespec pause{0, kLockPauseNs};
        nanosleep(&pause, nullptr);
    }
}

// A "colours.new" that a save cut short left: the user's own regular file,
// never longer than a whole one, removed. Anything else of that name stays
// (NameTaken).
SaveStatus ClearLeftNewFile(std::size_t file_bytes, SavedPlace& place) {
    struct stat left {};
    if (lstat(user_settings.new_path, &left) != 0) {
        // Not there, or a folder that may not be searched, which is then what is named.
        return errno == ENOENT ? SaveStatus::Saved : Failed(place, user_settings.folder_path, errno);
    }
    if (!S_ISREG(left.st_mode) || left.st_uid != getuid() || left.st_nlink != 1 ||
        left.st_size > static_cast<off_t>(file_bytes)) {
        place.name = ScreenTextOf(user_settings.new_path);
        return SaveStatus::NameTaken;
    }
    if (unlink(user_settings.new_path) == 0 || errno == ENOENT) return SaveStatus::Saved;
    return Failed(place, user_settings.new_path, errno);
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

// The new file written beside the user's file, flushed and renamed over
// it. The folder's lock is held: a new file's name taken here is no other
// save's.
SaveStatus ReplaceUserFile(const std::uint8_t* file, std::size_t file_bytes, SavedPlace& place) {
    SaveStatus status = ClearLeftNewFile(file_bytes, place);
    if (status != SaveStatus::Saved) return status;
    bool named = false;
    const int fd = CreateNewFile(named);
    if (fd < 0) {
        if (errno != EEXIST) return Failed(place, user_settings.file_path, errno);
        place.name = ScreenTextOf(user_settings.new_path);
        return SaveStatus::NameTaken;
    }
    int error = 0;
    const ssize_t put = write(fd, file, file_bytes);
    if (put != static_cast<ssize_t>(file_bytes)) error = put < 0 ? errno : ENOSPC;
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (error == 0 && !named) {
        std::snprintf(user_settings.fd_link, sizeof user_settings.fd_link, "/proc/self/fd/%d", fd);
        if (linkat(AT_FDCWD, user_settings.fd_link, AT_FDCWD, user_settings.new_path, AT_SYMLINK_FOLLOW) == 0) {
            named = true;
        } else if (errno == EEXIST) {
            place.name = ScreenTextOf(user_settings.new_path);
            status = SaveStatus::NameTaken;
        } else {
            error = errno;
        }
    }
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && status == SaveStatus::Saved && rename(user_settings.new_path, user_settings.file_path) != 0) {
        error = errno;
    }
    if (error != 0 && status == SaveStatus::Saved) status = Failed(place, user_settings.file_path, error);
    if (status != SaveStatus::Saved && named) unlink(user_settings.new_path);
    return status;
}

// The user's file replaced whole, in its folder (made where it is missing),
// while no other save of it is under way.
SaveStatus WriteUserFile(const SettingsRecord& record, const std::uint8_t* bytes, SavedPlace& place) {
    if (!FindUserFile()) return SaveStatus::NoUserFolder;
    if (!FindUserFolders()) return SaveStatus::UserFileFailed;
    place.user_file = true;
    place.name = ScreenTextOf(user_settings.file_path);
    std::uint8_t file[kMostSettingsFileBytes];
    std::size_t file_bytes = 0;
    if (!MakeSettingsFile(record, bytes, file, file_bytes)) return SaveStatus::UserFileFailed;
    SaveStatus status = MakeUserFolders(place);
    if (status != SaveStatus::Saved) return status;
    int folder_fd = -1;
    status = LockUserFolder(folder_fd);
    if (status == SaveStatus::Saved) status = ReplaceUserFile(file, file_bytes, place);
    // The rename made lasting; a folder that cannot be flushed undoes nothing.
    if (status == SaveStatus::Saved && folder_fd >= 0) (void)fsync(folder_fd);
    if (folder_fd >= 0) close(folder_fd);  // the lock goes with it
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
