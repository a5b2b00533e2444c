// The drives of a Windows host besides the current one: every drive Windows
// has, each with the process's own current directory on it (Windows keeps
// one per drive), and command-line words that name one of them, or a
// network share, in DOS form. A drive's folders are tree paths with its
// letter in front: "D:" is its root, "D:/data" a folder on it, as
// WindowsPathOf takes them; a share's begin with "//server/share".
#include "platform/host/HostFileSystem.h"

#include <windows.h>

#include <cstring>

#include "platform/dos/AsciiText.h"
#include "platform/dos/Dos.h"
#include "platform/dos/HostPath.h"
#include "platform/dos/ShortNames.h"
#include "platform/host/HostFiles.h"
#include "platform/windows/WideText.h"
#include "platform/windows/WindowsPaths.h"

namespace {

struct WindowsDrivesState {
    char letter = 0;                              // the drive the folder source below answers for
    char root[kHostPathCapacity] = {};            // its root in the tree: "D:", or "//server/share"
    std::size_t root_length = 0;
    char on_drive[2 * kHostPathCapacity] = {};    // the drive's path of the call in hand
    char found[kHostPathCapacity + 2] = {};       // a folder as the host resolved it
    char full[kWidePathUnits] = {};               // the full path in UTF-8
    char tree[kHostPathCapacity] = {};            // a word's path on its drive, "/" its root
    char working[kHostPathCapacity] = {};         // the drive's current directory, "/" its root
};

WindowsDrivesState drives;  // written only here

// The folder on the drive of a path below its root: "/" is "D:", "/data" is
// "D:/data" (on a share "//server/share/data").
const char* OnDrive(const char* tree_path) {
    std::memcpy(drives.on_drive, drives.root, drives.root_length);
    const char* rest = std::strcmp(tree_path, "/") == 0 ? "" : tree_path;
    std::strncpy(drives.on_drive + drives.root_length, rest, kHostPathCapacity - 1);
    drives.on_drive[drives.root_length + kHostPathCapacity - 1] = '\0';
    return drives.on_drive;
}

// The drive of that letter is the one the folder source answers for.
void AnswerForDrive(char letter) {
    drives.letter = letter;
    drives.root[0] = letter;
    drives.root[1] = ':';
    drives.root[2] = '\0';
    drives.root_length = 2;
}

// The host's folders seen from the drive's root, for the DOS forms of its
// current directory and of the words that name it: the same store of
// listings, under the drive's paths.
bool ListOnDrive(void*, const char* folder, FolderListing& listing) {
    const HostFolderSource& host = HostFolders();
    return host.list(host.context, OnDrive(folder), listing);
}

bool ExistsOnDrive(void*, const char* path) { return HostEntryExists(OnDrive(path)); }

bool IsFolderOnDrive(void*, const char* path) { return HostIsFolder(OnDrive(path)); }

// A folder that a link takes to another drive has no path below this one.
bool PhysicalOnDrive(void*, const char* folder, char* out, std::size_t capacity) {
    if (!HostPhysicalFolder(OnDrive(folder), drives.found, sizeof drives.found)) return false;
    if (drives.found[0] != drives.letter || drives.found[1] != ':') return false;
    const char* rest = drives.found[2] == '\0' ? "/" : drives.found + 2;
    if (std::strlen(rest) + 1 > capacity) return false;
    std::strcpy(out, rest);
    return true;
}

void RememberOnDrive(void*, const char* path) { RememberHostEntry(nullptr, OnDrive(path)); }

bool ListedOnDrive(void*, const char* folder) {
    const HostFolderSource& host = HostFolders();
    return host.listed != nullptr && host.listed(host.context, OnDrive(folder));
}

bool ListNamedOnDrive(void*, const char* folder, const std::uint8_t* component, std::size_t length,
                      FolderListing& listing) {
    const HostFolderSource& host = HostFolders();
    return host.list_named != nullptr && host.list_named(host.context, OnDrive(folder), component, length, listing);
}

const HostFolderSource kDriveFolders{nullptr,         ListOnDrive,     ExistsOnDrive, IsFolderOnDrive,
                                     PhysicalOnDrive, RememberOnDrive, ListedOnDrive, ListNamedOnDrive};

// The full path of a word on a drive, as the process resolves it (a path
// relative to the drive's own current directory for "D:cust"), below the
// drive's root in out: "/" the root. False when it has none there.
bool PathOnDrive(const wchar_t* word, char letter, char* out, std::size_t capacity) {
    return FullPathUtf8(word, drives.full, sizeof drives.full) && TreePathOf(drives.full, letter, out, capacity);
}

// The drive's current directory below its root ("/" the root), from the
// process's record of it; false when it has no text.
bool WorkingDirectoryOf(char letter) {
    const wchar_t drive[3] = {static_cast<wchar_t>(letter), L':', L'\0'};
    return PathOnDrive(drive, letter, drives.working, sizeof drives.working);
}

}  // namespace

// Each drive but the root's, with its current directory in DOS form (its
// folders read only when it is not the root). A current directory that is
// gone, or has no text, is marked gone: a path relative to it is refused.
void AddOtherHostDrives() {
    const DWORD present = GetLogicalDrives();
    const char root = static_cast<char>(HostRootDrive());
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if ((present & (1u << (letter - 'A'))) == 0 || letter == root) continue;
        const wchar_t drive_root[4] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
        const UINT type = GetDriveTypeW(drive_root);
        if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR) continue;
        AnswerForDrive(letter);
        PathText directory;
        bool known = WorkingDirectoryOf(letter);
        if (known && std::strcmp(drives.working, "/") != 0) {
            known = DosWorkingDirectory(drives.working, kDriveFolders, directory);
        }
        const char host_root[3] = {letter, ':', '\0'};
        if (!AddDrive(static_cast<std::uint8_t>(letter), host_root, directory)) continue;
        if (!known) MarkDirectoryGone(static_cast<std::uint8_t>(letter));
    }
}

namespace {

// A word as typed, "\" for each "/", for the program to report: with no
// "/" and no working directory, the DOS form looks nothing up.
void AsTyped(const char* argument, PathText& dos_form) {
    std::size_t used = 0;
    for (; argument[used] != '\0' && used + 1 < sizeof drives.tree; ++used) {
        drives.tree[used] = argument[used] == '/' ? '\\' : argument[used];
    }
    drives.tree[used] = '\0';
    DosFormOfArgument(drives.tree, nullptr, HostFolders(), dos_form);
}

// A word on a network share ("\\server\share\data\t.dbf", as the command
// line gives it: "//" begins a path of the tree): made full as the process
// resolves it (".." never above the share), then given the same DOS form
// as a path of a drive, against the share's folders, behind its own root,
// "\\SERVER\SHARE" in place of the drive. False for a word that is no
// network path.
bool NetworkArgument(const char* argument, PathText& dos_form) {
    if (argument[0] != '\\' || argument[1] != '\\' || NetworkRootLength(argument) == 0) return false;
    static wchar_t word[kWidePathUnits];
    const std::size_t root_length = WideFromUtf8(argument, word, kWidePathUnits) &&
                                            FullPathUtf8(word, drives.full, sizeof drives.full)
                                        ? NetworkRootLength(drives.full)
                                        : 0;
    if (root_length == 0 || root_length >= sizeof drives.root) {
        AsTyped(argument, dos_form);
        return true;
    }
    // The share's folders in the tree: "//SERVER/SHARE", as the program
    // names them after (Windows takes a server and a share in any case), so
    // that the folders read here are at hand for it.
    for (std::size_t i = 0; i < root_length; ++i) {
        const char ch = drives.full[i];
        drives.root[i] = ch == '\\' ? '/' : static_cast<char>(UpperAscii(static_cast<std::uint8_t>(ch)));
    }
    drives.root[root_length] = '\0';
    drives.root_length = root_length;
    drives.letter = 0;
    // Below it, "/" in front: "//data/t.dbf" is a path, where "/data" would
    // be taken for options.
    const char* rest = drives.full + root_length;
    std::size_t used = 0;
    drives.tree[used++] = '/';
    if (*rest == '\0') drives.tree[used++] = '/';
    for (; *rest != '\0' && used + 2 < sizeof drives.tree; ++rest) drives.tree[used++] = *rest == '\\' ? '/' : *rest;
    const std::size_t typed = std::strlen(argument);
    if (typed > 0 && (argument[typed - 1] == '\\' || argument[typed - 1] == '/') && drives.tree[used - 1] != '/') {
        drives.tree[used++] = '/';
    }
    drives.tree[used] = '\0';
    DosFormOfArgument(drives.tree, nullptr, kDriveFolders, dos_form);
    // "C:\DATA\T.DBF" on the share is "\\SERVER\SHARE\DATA\T.DBF".
    ShortText<> root;
    const bool root_whole = Cp437FromHostBytes(drives.full, root_length, root) || root.length < root.capacity;
    if (!root_whole || dos_form.length < 2 || dos_form.chars[1] != ':' || std::size_t{dos_form.length} - 2 + root.length > dos_form.capacity) {
        AsTyped(argument, dos_form);
        return true;
    }
    std::memmove(dos_form.chars + root.length, dos_form.chars + 2, dos_form.length - 2u);
    for (std::size_t i = 0; i < root.length; ++i) dos_form.chars[i] = UpperAscii(root.chars[i]);
    dos_form.length = static_cast<std::uint16_t>(dos_form.length - 2 + root.length);
    return true;
}

}  // namespace

// A word on another drive goes through the same DOS form as one on the
// root's, against that drive's folders and its current directory, and
// keeps its letter; a word on a network share, against the share's. A
// drive that is not there, or a word with no full path on it, is passed as
// typed: the program reports it.
bool HostOtherDriveArgument(const char* argument, PathText& dos_form) {
    if (NetworkArgument(argument, dos_form)) return true;
    if (!IsDriveLetter(argument[0]) || argument[1] != ':') return false;
    const char letter = UpperAscii(argument[0]);
    if (letter == static_cast<char>(HostRootDrive())) return false;
    AnswerForDrive(letter);
    PathText current;
    static wchar_t word[kWidePathUnits];
    // "/" in front of the path: "//cust.dbf" is a path, where "/cust.dbf"
    // would be taken for options.
    drives.tree[0] = '/';
    if (!CurrentDirectory(static_cast<std::uint8_t>(letter), current) || !WorkingDirectoryOf(letter) ||
        !WideFromUtf8(argument, word, kWidePathUnits) ||
        !PathOnDrive(word, letter, drives.tree + 1, sizeof drives.tree - 2)) {
        DosFormOfArgument(argument, nullptr, HostFolders(), dos_form);
        return true;
    }
    // A word that ended in a separator names a folder: it keeps it.
    const std::size_t typed = std::strlen(argument);
    const std::size_t length = std::strlen(drives.tree);
    if (typed > 0 && (argument[typed - 1] == '\\' || argument[typed - 1] == '/') && drives.tree[length - 1] != '/') {
        drives.tree[length] = '/';
        drives.tree[length + 1] = '\0';
    }
    DosFormOfArgument(drives.tree, drives.working, kDriveFolders, dos_form);
    if (dos_form.length >= 2 && dos_form.chars[0] == 'C' && dos_form.chars[1] == ':') {
        dos_form.chars[0] = static_cast<std::uint8_t>(letter);
    }
    return true;
}
