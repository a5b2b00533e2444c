// DOS paths on the host: the drive table lookup, the component by component
// resolution over a folder-listing seam, and the host's own folders.
#include "platform/HostFiles.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>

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

// Takes one component (code page 437 bytes) into the path: the folder
// reached so far is listed and the entry it names is appended. False when
// the folder was listed and has no such entry.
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
        AddComponent(builder, reinterpret_cast<const char*>(component), count);
        return true;
    }
    const std::size_t entries = static_cast<std::size_t>(listed);
    // Short names are not given yet: every entry is reached by its own name.
    for (std::size_t i = 0; i < entries; ++i) workspace.short_names[i] = ShortName{};
    const long found =
        FindDosComponent(workspace.names, workspace.short_names, entries, component, count);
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
// listing.
inline constexpr std::size_t kFolderEntries = 16384;
inline constexpr std::size_t kNamePoolBytes = 1 << 20;

char name_pool[kNamePoolBytes];
const char* entry_names[kFolderEntries];
ShortName entry_short_names[kFolderEntries];
std::uint32_t entry_scratch[ShortNameScratchCount(kFolderEntries)];

long ListHostFolder(void*, const char* folder, const char** names, std::size_t capacity) {
    DIR* dir = opendir(folder);
    if (dir == nullptr) return -1;
    std::size_t count = 0;
    std::size_t used = 0;
    long result = 0;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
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
    closedir(dir);
    return result < 0 ? -1 : static_cast<long>(count);
}

const HostFolderLister kHostLister{nullptr, ListHostFolder};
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

std::uint16_t DosStatusOfOpenError(int host_errno, bool missing_folder) {
    switch (host_errno) {
        case ENOENT:
            return missing_folder ? 3 : 2;  // path not found : file not found
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return 3;  // a component on the way is not a folder that can be followed
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
        case EISDIR:
            return 5;  // access denied
        case EMFILE:
        case ENFILE:
            return 4;  // too many open files
        case ENXIO:
        case ENODEV:
#ifdef ENOMEDIUM
        case ENOMEDIUM:
#endif
            return 152;  // critical error 2: drive not ready
        default:
            // Anything else (EIO, ENOMEM, EINVAL, ...) has no DOS code of
            // its own; "access denied" is the truest thing to tell.
            return 5;
    }
}
