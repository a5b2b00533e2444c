// The DOS face of host names: which host names are already DOS 8.3 names,
// the short aliases of a folder's entries, which entry a DOS path component
// names, and the DOS form of host paths given on the command line.
// Pure: no host calls; folders come through a seam (HostFolderSource).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos/ShortText.h"

// ---- Short names ------------------------------------------------------------
// A short name: up to 8 + 1 + 3 characters of code page 437, upper case,
// NUL-terminated. An empty text means "not yet given".
inline constexpr std::size_t kShortNameSize = 13;
struct ShortName {
    char text[kShortNameSize] = {};  // the name, then NUL
};

// True when the host name (UTF-8 bytes, NUL-terminated) is already a DOS 8.3
// name: 1 to 8 name characters, optionally a dot and 1 to 3 extension
// characters, every character in code page 437 and none that DOS refuses
// (blank, control characters, " * + , . / : ; < = > ? [ \ ] |). Case does
// not matter.
bool IsDosName(const char* host_name);

// The same test; when it passes, dos_name is the name in code page 437 with
// a to z upper-cased (the only characters upper-casing changes).
bool DosNameOf(const char* host_name, ShortName& dos_name);

// Working storage of FolderShortNames for a folder of count entries: the
// entries in byte order, sorted where they lie (OrderWordsFor(count)
// words), and a table of the short names given so
// far, at most two thirds full (HashSlotsFor(count) slots).
struct ShortNameScratch {
    std::uint64_t* order = nullptr;
    std::uint32_t* slots = nullptr;
};
constexpr std::size_t OrderWordsFor(std::size_t count) { return count; }
constexpr std::size_t HashSlotsFor(std::size_t count) {
    std::size_t slots = 2;
    while (slots < count + count / 2 + 1) slots *= 2;
    return slots;
}
// The most entries FolderShortNames takes in one folder.
inline constexpr std::size_t kMostFolderEntries = std::size_t{1} << 24;

// Gives every entry of one folder its short name. names: the folder's count
// host entry names as readdir gives them (without "." and ".."), in any
// order, at most kMostFolderEntries. short_names: count slots, filled in
// the same order.
// The entries are taken in byte order of their names. A valid 8.3 name is
// its own short name, upper-cased, unless an entry earlier in byte order
// already has that name; every other entry gets an alias: up to six
// characters of its name (before the last dot, leading dots skipped),
// leaving out dots, blanks, characters DOS refuses and characters code page
// 437 lacks, upper-cased; then "~" and the lowest number that makes a short
// name no entry of the folder has or has been given (with more digits, fewer
// name characters, so that the part before the dot stays at most 8); then
// "." and up to three characters of the last extension, filtered the same
// way, when any are left.
void FolderShortNames(const char* const* names, std::size_t count, ShortName* short_names,
                      const ShortNameScratch& scratch);

// ---- One folder's entries --------------------------------------------------
// The last component looked up in a folder (EntryOfComponent) and the entry
// it named, kept by the folder's source beside the folder's listing: a run
// resolves the same path more than once, and the answer is then at hand.
inline constexpr std::size_t kLookupMost = 255;  // bytes of a component kept
struct LastLookup {
    std::size_t length = 0;  // 0: none kept
    std::uint8_t component[kLookupMost] = {};
    long found = 0;
};

// The host names of one folder and their short names (FolderShortNames).
// A source may hand the short names over with the names, or work them out
// the first time they are asked for, once for the folder: most lookups
// need none (FindDosComponent). Short names not handed over must be
// FolderShortNames' own: a folder whose file system keeps 8.3 names of its
// own hands its short names over with the names.
struct FolderListing {
    const char* const* names = nullptr;
    const ShortName* short_names = nullptr;  // in the order of names; nullptr: not yet worked out
    std::size_t count = 0;
    const ShortName* (*work_out)(void* context) = nullptr;  // works them out and gives them
    void* context = nullptr;
    LastLookup* last = nullptr;  // kept for as long as the listing is; nullptr: none
};

// For a folder too big to be held whole: whether its entry named host_name
// is among those a DOS component (code page 437) may name, out of a folder
// of folder_count entries: the entry is the component (or, when a dot ends
// it alone, the component without it) but for case; or the component is
// spelt as an alias and the entry's alias would begin as it does, as far
// as every alias of such a folder keeps its base. FolderShortNames over
// all such entries gives each the short name the whole folder gives it
// (the aliases that can meet share those first characters), so that
// FindDosComponent over them finds what it finds over the whole folder.
bool MayBeNamedBy(const char* host_name, const std::uint8_t* component, std::size_t length,
                  std::size_t folder_count);

// The listing's short names, worked out if need be.
const ShortName* GivenShortNames(const FolderListing& listing);

// The entry (index into the listing's names) that one DOS path component
// names, or -1.
// component: code page 437 bytes. An entry matches when the component is its
// host name in code page 437 exactly, else its short name without regard to
// case (a to z against A to Z), else its host name without regard to case;
// several entries that match only in that last way match none, since the
// component does not tell them apart. A component with a DOS wildcard ("?"
// or "*", also what stands for a character code page 437 lacks) names no
// entry. A host name with a character code page 437 lacks is reached only
// by its short name. Short names not yet worked out are asked for only
// where the host names cannot tell: a component spelt as an alias that no
// host name is in any case.
long FindDosComponent(const FolderListing& listing, const std::uint8_t* component, std::size_t length);

// The entry a DOS path component names, as a path is resolved: a name
// with a dot at its end alone ("CUST.") names the name without it first
// (as DOS reads it), then the host name with that dot; FindDosComponent
// for each. The listing's last lookup answers the same component again.
long EntryOfComponent(const FolderListing& listing, const std::uint8_t* component, std::size_t length);

// The name a DOS path shows for the listing's entry: its host name in code
// page 437, upper-cased (a to z), where every character of it can be shown
// and stand in a DOS path (no control code, "\" or ":") and the path spelt
// so names this entry again (no other entry is that name exactly, holds it
// as its short name, or is it but for case); else its short name.
ShortText<> ShownNameOf(const FolderListing& listing, std::size_t index);

// A short name as program text: its DOS face on the screen.
ShortText<12> ShortNameText(const ShortName& short_name);

// Host text (UTF-8) in code page 437: each character by its code page 437
// byte, "?" for one that code page 437 lacks (or a broken sequence). True
// when every character had a byte and the whole text fitted.
bool Cp437FromHost(const char* host_text, ShortText<>& text);
// The same for the first length bytes of host_text (a NUL among them ends
// nothing).
bool Cp437FromHostBytes(const char* host_text, std::size_t length, ShortText<>& text);

// ---- Host paths on the command line ------------------------------------------
enum class ArgumentKind : std::uint8_t {
    OptionGroup,  // "-" or "/" and then option letters only (no ".", "/", "\\" or ":"): passed as typed
    HostPath,     // any other argument with a "/" in it: converted to DOS form
    HostName,     // no "/": the name of the entry it names (ShownNameOf), else as typed
};
ArgumentKind ClassifyArgument(const char* argument);
// The same on the host: a "/" and letters that name a host entry ("/tmp")
// are a path, not an option group.
struct HostFolderSource;
ArgumentKind ClassifyArgument(const char* argument, const HostFolderSource& source);

// The seam to the host's folders. Folders are named by absolute host paths
// ("/" the root) without "." or ".." components.
struct HostFolderSource {
    void* context = nullptr;
    // The folder's entries (without "." and ".."); false when it cannot be
    // read or is too big to be held whole. The listing stays valid until the
    // next call.
    bool (*list)(void* context, const char* folder, FolderListing& listing) = nullptr;
    // Whether a host path names an entry at all, even a link that leads
    // nowhere (a folder that may be searched but not listed still answers).
    bool (*exists)(void* context, const char* path) = nullptr;
    // Whether a host path, its links followed, is a folder.
    bool (*is_folder)(void* context, const char* path) = nullptr;
    // The folder's path as the host resolves it, every link followed, into
    // out (capacity bytes, NUL included); false when there is no such folder
    // or the path does not fit.
    bool (*physical)(void* context, const char* folder, char* out, std::size_t capacity) = nullptr;
    // The entry at path was named by its exact host name in a folder that
    // cannot be listed: the source reaches it by that name, in any case, for
    // the rest of the run (it has no short name to be reached by).
    void (*remember)(void* context, const char* path) = nullptr;
    // Whether the folder's listing is at hand without asking the host again
    // (it was read in this run): its names then answer for an exact name
    // too, without a look at the entry itself. nullptr: never.
    bool (*listed)(void* context, const char* folder) = nullptr;
    // For a folder too big to be listed whole: those of its entries the
    // component (code page 437 bytes, no wildcard) may name (MayBeNamedBy),
    // with their short names among them, which FindDosComponent takes as it
    // takes the whole folder. False when there is none or they do not fit;
    // the listing stays valid until the next call. nullptr: never.
    bool (*list_named)(void* context, const char* folder, const std::uint8_t* component, std::size_t length,
                       FolderListing& listing) = nullptr;
    // The host folder that is the root of a network path's share
    // ("\\SERVER\SHARE\..."), its server and share given in UTF-8 as
    // "SERVER/SHARE": 0 with it in out (capacity bytes, NUL included), else
    // the DOS status: 3 for no such share, 5 for a name of the host's device
    // space, refused as a device is. nullptr: the host has no network paths,
    // and each is a path not found.
    std::uint16_t (*network_root)(void* context, const char* server_share, char* out, std::size_t capacity) = nullptr;
};

// The DOS form of one command-line argument (UTF-8) with the host's working
// directory (an absolute host path, as the host names it; nullptr when it
// cannot be named, and a relative argument is then as typed). An option group
// is passed as typed. A name or path that names an existing host entry is
// that entry: its folder as the host reaches it ("." as itself, ".." as the
// host takes it: out of the folder a link leads to, not back along the
// link), then the entry by the name a path shows for it (ShownNameOf; its
// short name where that would begin with a dot), a "." behind a name
// without extension so that the program adds none. The entry's host name:
//   with a dot in it: the name exactly, else the one entry whose name
//     differs from it only in case (a to z); a name whose one dot ends it
//     is then taken as the name alone, the way the program reads it;
//   without: the name with ".dbf", then ".DBF", exactly, else the one entry
//     that is the name with ".dbf" but for case; else the name itself,
//     exactly or the one entry differing only in case, when it is not a
//     folder.
// Two or more entries that differ from the name only in case: none is
// taken. A path that names no host entry keeps, from its first component
// that the host lacks, the rest as typed, in code page 437 ("?" for a
// character it lacks), for the program to complete as DOS does. "C:\" in
// front when absolute (or when a ".." left a link), "\" for each "/" (runs
// of "/" count as one). "~" is not special: the shell has expanded it or
// meant it as a name.
void DosFormOfArgument(const char* argument, const char* working_directory,
                       const HostFolderSource& source, PathText& dos_argument);

// The working directory in DOS form: each component by its shown name,
// joined by "\", no leading backslash, empty for the root. False when a
// component cannot be found: the working directory no longer exists.
bool DosWorkingDirectory(const char* working_directory, const HostFolderSource& source,
                         PathText& directory);
