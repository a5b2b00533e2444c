// DOS paths on the host: the drive table lookup, the component by component
// resolution over a folder-listing seam, and the host's own folders.
#include "platform/HostFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/Dos.h"

namespace {

inline constexpr std::size_t kMaxComponents = 128;  // folders deep a path may reach

constexpr std::uint8_t UpperAscii(std::uint8_t ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<std::uint8_t>(ch - 'a' + 'A') : ch;
}

// The host path being built, with where each component begins so that ".."
// can take the last one off again.
struct PathBuilder {
    HostPath& path;
    std::size_t length = 0;
    std::size_t root_length = 0;               // the drive's root: ".." never goes above it
    std::size_t starts[kMaxComponents] = {};  // length before each component was added
    std::size_t depth = 0;
    bool overflow = false;  // too long or too deep for the host path
};

void SetRoot(PathBuilder& builder, const char* root) {
    std::size_t n = std::strlen(root);
    while (n > 1 && root[n - 1] == '/') --n;  // "/tmp/x/" and "/tmp/x" are one folder
    if (n >= kHostPathCapacity) {
        builder.overflow = true;
        n = 0;
    }
    std::memcpy(builder.path.text, root, n);
    builder.path.text[n] = '\0';
    builder.length = builder.root_length = n;
    builder.depth = 0;
}

void AddComponent(PathBuilder& builder, const char* name, std::size_t count) {
    const bool at_slash = builder.length > 0 && builder.path.text[builder.length - 1] == '/';
    const std::size_t needed = builder.length + (at_slash ? 0 : 1) + count + 1;
    if (needed > kHostPathCapacity || builder.depth == kMaxComponents) {
        builder.overflow = true;
        return;
    }
    builder.starts[builder.depth++] = builder.length;
    if (!at_slash) builder.path.text[builder.length++] = '/';
    std::memcpy(builder.path.text + builder.length, name, count);
    builder.length += count;
    builder.path.text[builder.length] = '\0';
}

void GoUp(PathBuilder& builder) {
    if (builder.depth == 0) return;  // ".." at the root stays at the root
    builder.length = builder.starts[--builder.depth];
    builder.path.text[builder.length] = '\0';
}

// The component as written, or in lower case when only that exists, for a
// folder that cannot be listed: the program upper-cases every path, and the
// host's names are mostly lower case. A name in mixed case in such a folder
// cannot be reached. Letters beyond ASCII go to the host in UTF-8.
void TakeUnlisted(PathBuilder& builder, const std::uint8_t* component, std::size_t count,
                  const HostFolderLister& lister) {
    char written[3 * 255 + 1];  // room for the widest character at the end
    std::size_t length = 0;
    for (std::size_t i = 0; i < count && length + 4 <= sizeof written; ++i) {
        if (component[i] < 0x80) {
            written[length++] = static_cast<char>(component[i]);
        } else {
            length += GlyphUtf8(component[i], written + length);
        }
    }
    AddComponent(builder, written, length);
    if (builder.overflow || lister.exists == nullptr) return;
    if (lister.exists(lister.context, builder.path.text)) return;
    char* added = builder.path.text + builder.length - length;
    bool changed = false;
    for (std::size_t i = 0; i < length; ++i) {
        if (added[i] >= 'A' && added[i] <= 'Z') {
            added[i] = static_cast<char>(added[i] - 'A' + 'a');
            changed = true;
        }
    }
    if (changed && lister.exists(lister.context, builder.path.text)) return;
    std::memcpy(added, written, length);  // neither: the open reports it as written
}

// Takes one component (code page 437 bytes) into the path: the folder
// reached so far is listed, its entries given their short names, and the
// entry the component names is appended. False when the folder was listed
// and has no such entry.
bool TakeComponent(PathBuilder& builder, const std::uint8_t* component, std::size_t count,
                   const HostFolderLister& lister, const FolderWorkspace& workspace) {
    if (count == 1 && component[0] == '.') return true;
    if (count == 2 && component[0] == '.' && component[1] == '.') {
        GoUp(builder);
        return true;
    }
    const char* folder = builder.length == 0 ? "/" : builder.path.text;
    const long listed = lister.list(lister.context, folder, workspace.names, workspace.capacity);
    if (listed < 0) {
        // Not listable (no read permission, too many entries, or not a
        // folder at all): the component goes on as written and the host's
        // open tells what is there.
        TakeUnlisted(builder, component, count, lister);
        return true;
    }
    const std::size_t entries = static_cast<std::size_t>(listed);
    FolderShortNames(workspace.names, entries, workspace.short_names, workspace.scratch);
    // A name with a dot and no extension is the name alone, as DOS reads
    // it: "CUST." names CUST; a host name that ends in the dot comes next.
    long found = -1;
    if (count > 1 && component[count - 1] == '.' && component[count - 2] != '.') {
        found = FindDosComponent(workspace.names, workspace.short_names, entries, component, count - 1);
    }
    if (found < 0) {
        found = FindDosComponent(workspace.names, workspace.short_names, entries, component, count);
    }
    if (found < 0) return false;
    const char* name = workspace.names[found];
    AddComponent(builder, name, std::strlen(name));
    return true;
}

bool IsSeparator(std::uint8_t ch) { return ch == '\\' || ch == '/'; }

// Walks the components of text[from..to); a missing entry gives 3 on the
// way and missing_last for the last one.
std::uint16_t WalkComponents(PathBuilder& builder, const std::uint8_t* text, std::size_t from,
                             std::size_t to, bool is_whole_path, const HostFolderLister& lister,
                             const FolderWorkspace& workspace) {
    std::size_t pos = from;
    while (pos < to) {
        while (pos < to && IsSeparator(text[pos])) ++pos;
        if (pos == to) break;
        std::size_t end = pos;
        while (end < to && !IsSeparator(text[end])) ++end;
        const bool last = is_whole_path && end == to;
        if (!TakeComponent(builder, text + pos, end - pos, lister, workspace)) {
            return last ? 2 : 3;  // no such file : no such folder on the way
        }
        if (builder.overflow) return 3;
        pos = end;
    }
    return 0;
}

// The host's folders: readdir into one pool of names, kept until the next
// listing. A folder with more entries than these hold (or names longer on
// the whole than the pool) is not listed at all: its entries are reached
// only by their names as written (TakeUnlisted), and on the command line
// they stay as typed. Short names could not be stable for a folder seen in
// part.
inline constexpr std::size_t kFolderEntries = 16384;
inline constexpr std::size_t kNamePoolBytes = 1 << 20;

char name_pool[kNamePoolBytes];
const char* entry_names[kFolderEntries];
ShortName entry_short_names[kFolderEntries];
std::uint32_t entry_scratch[ShortNameScratchCount(kFolderEntries)];

// Folder entries are read with getdents64 into a static buffer rather than
// with opendir, which takes its buffer from the heap on every call: the file
// layer allocates nothing once the run has started. Opening the folder
// follows a symbolic link to a folder; a link to anything else, or one that
// leads nowhere, is not a folder to list.
alignas(8) char dirent_buffer[32768];

struct HostDirent64 {  // the record getdents64 writes
    std::uint64_t inode;
    std::int64_t next_offset;
    unsigned short record_length;
    unsigned char type;
    char name[1];
};

long ListHostFolder(void*, const char* folder, const char** names, std::size_t capacity) {
    int fd = -1;
    do {
        fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    std::size_t count = 0;
    std::size_t used = 0;
    long result = 0;
    for (;;) {
        const long got = syscall(SYS_getdents64, fd, dirent_buffer, sizeof dirent_buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) result = -1;
            break;
        }
        for (long at = 0; at < got && result == 0;) {
            const auto* entry = reinterpret_cast<const HostDirent64*>(dirent_buffer + at);
            at += entry->record_length;
            const char* name = entry->name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            const std::size_t size = std::strlen(name) + 1;
            if (count == capacity || used + size > kNamePoolBytes) {
                result = -1;  // more than a listing can hold
                break;
            }
            std::memcpy(name_pool + used, name, size);
            names[count++] = name_pool + used;
            used += size;
        }
        if (result < 0) break;
    }
    close(fd);
    return result < 0 ? -1 : static_cast<long>(count);
}

// An entry, even a link that leads nowhere: the open then says what it is.
bool HostEntryExists(void*, const char* path) {
    struct stat info;
    return lstat(path, &info) == 0;
}

const HostFolderLister kHostLister{nullptr, ListHostFolder, HostEntryExists};
const FolderWorkspace kHostWorkspace{entry_names, entry_short_names, entry_scratch, kFolderEntries};

}  // namespace

const DosDrive* FindDrive(const DriveTable& drives, std::uint8_t letter) {
    const std::uint8_t upper = UpperAscii(letter);
    if (upper < 'A' || upper > 'Z') return nullptr;
    for (const DosDrive& drive : drives.drives) {
        if (drive.letter == upper) return &drive;
    }
    return nullptr;
}

std::uint16_t ResolveDosPath(const ShortText<>& dos_path, const DriveTable& drives,
                             const HostFolderLister& lister, const FolderWorkspace& workspace,
                             HostPath& host_path) {
    host_path.text[0] = '\0';
    const std::uint8_t* text = dos_path.chars;
    const std::size_t length = dos_path.length;

    std::size_t pos = 0;
    std::uint8_t letter = drives.current;
    if (length >= 2 && text[1] == ':') {
        letter = text[0];
        pos = 2;
    }
    const DosDrive* drive = FindDrive(drives, letter);
    if (drive == nullptr) return 3;  // no such drive

    // The last component is missing: nothing is left to name a file (the
    // path ends in a backslash or is a drive alone).
    if (pos == length || IsSeparator(text[length - 1])) return 3;

    PathBuilder builder{host_path};
    SetRoot(builder, drive->host_root);
    if (builder.overflow) {
        host_path.text[0] = '\0';
        return 3;
    }
    if (!IsSeparator(text[pos])) {
        if (drive->directory_gone) {
            host_path.text[0] = '\0';
            return 3;  // the current directory no longer exists
        }
        const ShortText<>& current = drive->current_directory;
        const std::uint16_t status =
            WalkComponents(builder, current.chars, 0, current.length, false, lister, workspace);
        if (status != 0) {
            host_path.text[0] = '\0';
            return 3;  // the current directory has gone
        }
    }
    const std::uint16_t status = WalkComponents(builder, text, pos, length, true, lister, workspace);
    if (status != 0) host_path.text[0] = '\0';
    return status;
}

const HostFolderLister& HostFolders() { return kHostLister; }

const FolderWorkspace& HostFolderWorkspace() { return kHostWorkspace; }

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

inline constexpr std::size_t kMaxWords = 128;  // more never fit the 126 characters of a tail

char working_directory[kHostPathCapacity];  // the host's, as found at start-up
bool working_directory_gone = false;         // it no longer existed then
bool working_directory_known = false;        // a text for it was found

// The working directory as the host names it. When it has been removed
// (getcwd fails), the path it last had: the kernel's link for it without
// its " (deleted)" mark, else the shell's PWD.
void FindWorkingDirectory() {
    working_directory_gone = false;
    working_directory_known = true;
    if (getcwd(working_directory, sizeof working_directory) != nullptr) return;
    working_directory_gone = true;
    const ssize_t length =
        readlink("/proc/self/cwd", working_directory, sizeof working_directory - 1);
    if (length > 0 && working_directory[0] == '/') {
        working_directory[length] = '\0';
        static constexpr char kDeleted[] = " (deleted)";
        constexpr std::size_t kDeletedLength = sizeof kDeleted - 1;
        const std::size_t n = static_cast<std::size_t>(length);
        if (n > kDeletedLength && std::strcmp(working_directory + n - kDeletedLength, kDeleted) == 0) {
            working_directory[n - kDeletedLength] = '\0';
        }
        return;
    }
    const char* pwd = std::getenv("PWD");
    if (pwd != nullptr && pwd[0] == '/' && std::strlen(pwd) < sizeof working_directory) {
        std::strcpy(working_directory, pwd);
        return;
    }
    std::strcpy(working_directory, "/");
    working_directory_known = false;
}

// A host folder path in DOS form without drive or leading backslash: each
// component that can be found by its short name, the rest as the host names
// them (a folder on the way that cannot be listed, or one that is gone).
ShortText<> DosFormOfFolder(const char* folder) {
    ShortText<> directory;
    if (DosWorkingDirectory(folder, HostFolders(), HostFolderWorkspace(), directory)) {
        return directory;
    }
    // "//" in front: a host path whatever follows (a lone "/x" would be
    // option letters).
    static char as_argument[kHostPathCapacity + 1];
    as_argument[0] = '/';
    std::strncpy(as_argument + 1, folder, kHostPathCapacity - 1);
    as_argument[kHostPathCapacity] = '\0';
    ShortText<> dos_form;
    DosFormOfArgument(as_argument, "/", HostFolders(), HostFolderWorkspace(), dos_form);
    // Without the "C:\" in front, and without a trailing backslash.
    directory = SubText(dos_form, 3, dos_form.length);
    if (directory.length > 0 && directory.chars[directory.length - 1] == '\\') --directory.length;
    return directory;
}

}  // namespace

// The current directory of C: is the DOS form of the working directory. One
// that has been removed keeps the text it had, marked gone: DOS answers the
// current directory from its own record without looking at the disk, so the
// program completes a name against it and the open then reports the path it
// cannot find (3) with the path in full. Only when no text can be found for
// it at all does CurrentDirectory refuse (a removed folder is never the root,
// so an empty text marked gone says so).
void SetUpHostDrive() {
    FindWorkingDirectory();
    const ShortText<> directory =
        working_directory_known ? DosFormOfFolder(working_directory) : ShortText<>{};
    ClearDrives();
    AddDrive('C', "/", directory);
    SetCurrentDrive('C');
    if (working_directory_gone) MarkDirectoryGone('C');
}

void SetHostCommandTail(int argc, const char* const* argv) {
    FindWorkingDirectory();
    static char words[kMaxWords][ShortText<>::capacity + 1];
    static const char* pointers[kMaxWords];
    int count = 0;
    for (int i = 1; i < argc && count < static_cast<int>(kMaxWords); ++i, ++count) {
        ShortText<> dos_form;
        DosFormOfArgument(argv[i], working_directory, HostFolders(), HostFolderWorkspace(), dos_form);
        std::memcpy(words[count], dos_form.chars, dos_form.length);
        words[count][dos_form.length] = '\0';
        pointers[count] = words[count];
    }
    SetCommandTail(pointers, count);
}
