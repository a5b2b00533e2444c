// DOS paths on the host: the drive table lookup and the component by
// component resolution of a DOS path over a folder-listing seam.
#include "platform/dos/DosPaths.h"

#include <cstdio>
#include <cstring>

#include "platform/dos/AsciiText.h"
#include "platform/dos/CodePage.h"

namespace {

inline constexpr std::size_t kMaxComponents = 2048;  // folders deep a 4095-byte path may reach


// The host path being built and how many components deep it is. ".." takes
// the last component off again by the path's own text: every component
// added after the root begins behind a "/" of its own (none right behind a
// root that ends in one) and holds no "/". So no list of where each began
// is kept (4 KiB of stack for a resolution).
struct PathBuilder {
    HostPath& path;
    std::size_t root_length = 0;  // the drive's root: ".." never goes above it
    std::size_t depth = 0;
    bool overflow = false;  // too long or too deep for the host path
};

// No path: what a refused resolution hands back.
void Empty(HostPath& path) {
    path.text[0] = '\0';
    path.length = 0;
}

void SetRoot(PathBuilder& builder, const char* root) {
    std::size_t n = std::strlen(root);
    while (n > 1 && root[n - 1] == '/') --n;  // "/tmp/x/" and "/tmp/x" are one folder
    if (n >= kHostPathCapacity) {
        builder.overflow = true;
        n = 0;
    }
    std::memcpy(builder.path.text, root, n);
    builder.path.text[n] = '\0';
    builder.path.length = builder.root_length = n;
    builder.depth = 0;
}

void AddComponent(PathBuilder& builder, const char* name, std::size_t count) {
    if (builder.depth == kMaxComponents || !AppendComponent(builder.path, name, count)) {
        builder.overflow = true;
        return;
    }
    ++builder.depth;
}

// Back to the length before the last component was added: its "/", or the
// end of a root that ends in "/".
void GoUp(PathBuilder& builder) {
    if (builder.depth == 0) return;  // ".." at the root stays at the root
    --builder.depth;
    std::size_t length = builder.path.length;
    while (length > builder.root_length && builder.path.text[length - 1] != '/') --length;
    if (length > builder.root_length) --length;  // the component's own "/"
    builder.path.length = length;
    builder.path.text[length] = '\0';
}

// ---- Entries named exactly in folders that cannot be listed -----------------
// The command line's host names in such folders, by their host paths: the
// only way to reach a name in mixed case there.
inline constexpr std::size_t kRememberedBytes = 1 << 16;
inline constexpr std::size_t kRememberedMost = 256;

struct RememberedEntries {
    std::uint32_t count = 0;                 // entries remembered
    std::uint32_t used = 0;                  // bytes of paths in use
    std::uint32_t at[kRememberedMost] = {};  // where each begins
    char paths[kRememberedBytes] = {};       // NUL-terminated host paths
};

constinit RememberedEntries remembered;  // written only here


// The name (in folder, a host path) of a remembered entry that the component
// names without regard to case (a to z), or nullptr.
const char* RememberedName(const char* folder, std::size_t folder_length,
                           const std::uint8_t* component, std::size_t count) {
    for (std::size_t i = 0; i < remembered.count; ++i) {
        const char* path = remembered.paths + remembered.at[i];
        if (std::strncmp(path, folder, folder_length) != 0 || path[folder_length] != '/') continue;
        const char* name = path + folder_length + 1;
        if (std::strchr(name, '/') != nullptr) continue;
        ShortText<> text;
        if (!Cp437FromHost(name, text) || text.length != count) continue;
        bool same = true;
        for (std::size_t k = 0; k < count && same; ++k) same = UpperAscii(text.chars[k]) == UpperAscii(component[k]);
        if (same) return name;
    }
    return nullptr;
}

// The component in a folder that cannot be listed: a name the command line
// gave as the host has it; in a folder too big to be listed whole, the
// entry that those of its entries the component may name tell (read from
// the host again); else as written, or in lower case when only that exists
// (the program upper-cases every path, and the host's names are mostly
// lower case). Letters beyond ASCII go to the host in UTF-8.
void TakeUnlisted(PathBuilder& builder, const std::uint8_t* component, std::size_t count,
                  const HostFolderSource& source) {
    // A name the command line gave as the host has it, in any case; "NAME."
    // is the name alone.
    const char* folder = builder.path.text;
    const std::size_t folder_length = builder.path.length == 1 && folder[0] == '/' ? 0 : builder.path.length;
    const char* name = RememberedName(folder, folder_length, component, count);
    if (name == nullptr && count > 1 && component[count - 1] == '.') {
        name = RememberedName(folder, folder_length, component, count - 1);
    }
    FolderListing spelt;
    if (name == nullptr && source.list_named != nullptr &&
        source.list_named(source.context, builder.path.length == 0 ? "/" : folder, component, count, spelt)) {
        const long found = EntryOfComponent(spelt, component, count);
        if (found >= 0) name = spelt.names[found];
    }
    if (name != nullptr) {
        AddComponent(builder, name, std::strlen(name));
        return;
    }
    char written[3 * 255 + 1];  // room for the widest character at the end
    std::size_t length = 0;
    for (std::size_t i = 0; i < count && length + 4 <= sizeof written; ++i) {
        if (component[i] < 0x80) {
            written[length++] = static_cast<char>(component[i]);
        } else {
            length += Cp437Utf8(component[i], written + length);
        }
    }
    AddComponent(builder, written, length);
    if (builder.overflow || source.exists == nullptr) return;
    if (source.exists(source.context, builder.path.text)) return;
    char* added = builder.path.text + builder.path.length - length;
    bool changed = false;
    for (std::size_t i = 0; i < length; ++i) {
        const auto lower = static_cast<char>(LowerAscii(static_cast<std::uint8_t>(added[i])));
        changed = changed || lower != added[i];
        added[i] = lower;
    }
    if (changed && source.exists(source.context, builder.path.text)) return;
    std::memcpy(added, written, length);  // neither: the open reports it as written
}

// The component in the host's UTF-8; false when a character is a DOS
// wildcard or the text does not fit.
bool HostNameOf(const std::uint8_t* component, std::size_t count, char* name, std::size_t capacity,
                std::size_t& length) {
    length = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (component[i] == '?' || component[i] == '*' || length + 4 > capacity) return false;
        if (component[i] < 0x80) {
            name[length++] = static_cast<char>(component[i]);
        } else {
            length += Cp437Utf8(component[i], name + length);
        }
    }
    return true;
}

// Takes the component when the host has an entry of exactly that name.
bool TakeExact(PathBuilder& builder, const std::uint8_t* component, std::size_t count,
               const HostFolderSource& source) {
    char name[3 * 255 + 1];
    std::size_t length = 0;
    if (count == 0 || source.exists == nullptr || !HostNameOf(component, count, name, sizeof name, length)) {
        return false;
    }
    const std::size_t before = builder.path.length;
    const std::size_t depth = builder.depth;
    AddComponent(builder, name, length);
    if (builder.overflow) return false;
    if (source.exists(source.context, builder.path.text)) return true;
    builder.path.length = before;  // not there: as it was
    builder.depth = depth;
    builder.path.text[before] = '\0';
    return false;
}

// Takes one component (code page 437 bytes) into the path: the folder
// reached so far is listed, its entries given their short names, and the
// entry the component names is appended. False when the folder was listed
// and has no such entry.
bool TakeComponent(PathBuilder& builder, const std::uint8_t* component, std::size_t count,
                   const HostFolderSource& source) {
    if (count == 1 && component[0] == '.') return true;
    if (count == 2 && component[0] == '.' && component[1] == '.') {
        GoUp(builder);
        return true;
    }
    // The host name written exactly is the best match there is: when the
    // host has it, no listing is needed. "NAME." asks for NAME first. A
    // listing read already answers that as well (its exact names come
    // first), and without a call to the host.
    const char* folder = builder.path.length == 0 ? "/" : builder.path.text;
    const bool at_hand = source.listed != nullptr && source.listed(source.context, folder);
    const bool dot_alone = count > 1 && component[count - 1] == '.' && component[count - 2] != '.';
    if (!at_hand && TakeExact(builder, component, dot_alone ? count - 1 : count, source)) return true;
    FolderListing listing;
    if (source.list == nullptr || !source.list(source.context, folder, listing)) {
        // Not listable (no read permission, too many entries, or not a
        // folder at all): the component goes on as written and the host's
        // open tells what is there.
        TakeUnlisted(builder, component, count, source);
        return true;
    }
    // A name with a dot and no extension is the name alone, as DOS reads
    // it: "CUST." names CUST; a host name that ends in the dot comes next.
    const long found = EntryOfComponent(listing, component, count);
    if (found < 0) return false;
    const char* name = listing.names[found];
    AddComponent(builder, name, std::strlen(name));
    return true;
}

bool IsSeparator(std::uint8_t ch) { return ch == '\\' || ch == '/'; }

// Walks the components of text[from..to); a missing entry gives 3 on the
// way and missing_last for the last one.
std::uint16_t WalkComponents(PathBuilder& builder, const std::uint8_t* text, std::size_t from,
                             std::size_t to, bool is_whole_path, const HostFolderSource& source) {
    std::size_t pos = from;
    while (pos < to) {
        while (pos < to && IsSeparator(text[pos])) ++pos;
        if (pos == to) break;
        std::size_t end = pos;
        while (end < to && !IsSeparator(text[end])) ++end;
        const bool last = is_whole_path && end == to;
        if (!TakeComponent(builder, text + pos, end - pos, source)) {
            // No such file, or no such folder on the way. The listing is
            // the one this run read: a folder taken away since is missing.
            const bool folder_there = builder.path.length == 0 || source.exists == nullptr ||
                                      source.exists(source.context, builder.path.text);
            return last && folder_there ? 2 : 3;
        }
        if (builder.overflow) return 3;
        pos = end;
    }
    return 0;
}
// "\\SERVER\SHARE\...": where its root, the server's share, ends (the
// separator after the share, or the end of the path); 0 for a path that is
// not a network path.
std::size_t NetworkRootEnd(const std::uint8_t* text, std::size_t length) {
    if (length < 3 || !IsSeparator(text[0]) || !IsSeparator(text[1]) || IsSeparator(text[2])) return 0;
    std::size_t pos = 2;
    while (pos < length && !IsSeparator(text[pos])) ++pos;  // the server
    if (pos < length) ++pos;
    while (pos < length && !IsSeparator(text[pos])) ++pos;  // the share
    return pos;
}

// The network path's root from the host into root: "SERVER/SHARE" in UTF-8
// asked for. 3 for a server alone, or where the host has no network paths.
std::uint16_t NetworkRootOf(const std::uint8_t* text, std::size_t root_end, const HostFolderSource& source,
                            char* root, std::size_t capacity) {
    char server_share[3 * 255 * 2 + 2];
    std::size_t length = 0;
    bool share = false;
    for (std::size_t i = 2; i < root_end; ++i) {
        if (length + 4 >= sizeof server_share) return 3;
        if (IsSeparator(text[i])) {
            share = true;
            server_share[length++] = '/';
        } else if (text[i] < 0x80) {
            server_share[length++] = static_cast<char>(text[i]);
        } else {
            length += Cp437Utf8(text[i], server_share + length);
        }
    }
    server_share[length] = '\0';
    if (!share || server_share[length - 1] == '/' || source.network_root == nullptr) return 3;
    return source.network_root(source.context, server_share, root, capacity);
}

// A network path: its share's root from the host, then its components.
std::uint16_t ResolveNetworkPath(const PathText& dos_path, std::size_t root_end, const HostFolderSource& source,
                                 HostPath& host_path) {
    const std::uint8_t* text = dos_path.chars;
    const std::size_t length = dos_path.length;
    if (TooLongForPath(dos_path)) return 3;
    // The root is written where the path is built (no copy of it).
    const std::uint16_t rooted = NetworkRootOf(text, root_end, source, host_path.text, kHostPathCapacity);
    if (rooted != 0 || root_end == length || IsSeparator(text[length - 1])) {  // no name: a folder at most
        Empty(host_path);
        return rooted != 0 ? rooted : 3;
    }
    PathBuilder builder{host_path};
    std::size_t n = std::strlen(host_path.text);
    while (n > 1 && host_path.text[n - 1] == '/') --n;
    host_path.text[n] = '\0';
    host_path.length = builder.root_length = n;
    const std::uint16_t status = WalkComponents(builder, text, root_end, length, true, source);
    if (status != 0) Empty(host_path);
    return status;
}

}  // namespace

void RememberHostEntry(void*, const char* path) {
    const std::size_t size = std::strlen(path) + 1;
    if (remembered.count == kRememberedMost || remembered.used + size > kRememberedBytes) return;
    std::memcpy(remembered.paths + remembered.used, path, size);
    remembered.at[remembered.count++] = remembered.used;
    remembered.used += static_cast<std::uint32_t>(size);
}

void ForgetRememberedEntries() {
    if (remembered.count == 0) return;  // most runs remember none: nothing written
    remembered.count = 0;
    remembered.used = 0;
}

void SetDriveRoot(DosDrive& drive, const char* host_root) {
    const std::size_t length = std::strlen(host_root);  // below kHostPathCapacity
    std::memcpy(drive.root, host_root, length + 1);
    drive.directory.length = 0;
}

const char* DriveRoot(const DosDrive& drive) { return drive.root; }

PathText& DriveDirectory(DosDrive& drive) { return drive.directory; }

const PathText& DriveDirectory(const DosDrive& drive) { return drive.directory; }

const DosDrive* FindDrive(const DriveTable& drives, std::uint8_t letter) {
    const std::uint8_t upper = UpperAscii(letter);
    if (upper < 'A' || upper > 'Z') return nullptr;
    for (const DosDrive& drive : drives.drives) {
        if (drive.letter == upper) return &drive;
    }
    return nullptr;
}

std::uint16_t ResolveDosPath(const PathText& dos_path, const DriveTable& drives,
                             const HostFolderSource& source, HostPath& host_path) {
    Empty(host_path);
    const std::uint8_t* text = dos_path.chars;
    const std::size_t length = dos_path.length;

    const std::size_t network_root_end = NetworkRootEnd(text, length);
    if (network_root_end != 0) return ResolveNetworkPath(dos_path, network_root_end, source, host_path);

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
    SetRoot(builder, DriveRoot(*drive));
    if (builder.overflow) {
        Empty(host_path);
        return 3;
    }
    if (!IsSeparator(text[pos])) {
        if (drive->directory_gone) {
            Empty(host_path);
            return 3;  // the current directory no longer exists
        }
        const PathText& current = DriveDirectory(*drive);
        if (TooLongForPath(current)) {
            Empty(host_path);
            return 3;  // no host path is that long
        }
        const std::uint16_t status =
            WalkComponents(builder, current.chars, 0, current.length, false, source);
        if (status != 0) {
            Empty(host_path);
            return 3;  // the current directory has gone
        }
    }
    if (TooLongForPath(dos_path)) {
        Empty(host_path);
        return 3;
    }
    const std::uint16_t status = WalkComponents(builder, text, pos, length, true, source);
    if (status != 0) Empty(host_path);
    return status;
}
