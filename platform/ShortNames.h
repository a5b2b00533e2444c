// The DOS face of host names: which host names are already DOS 8.3 names,
// the short aliases of a folder's entries, which entry a DOS path component
// names, and the DOS form of host paths given on the command line.
// Pure: no host calls; folders come in as lists of names, storage from the caller.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ShortText.h"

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

// Scratch slots FolderShortNames needs for a folder of count entries.
constexpr std::size_t HashSlotsFor(std::size_t count) {
    std::size_t slots = 2;
    while (slots < 2 * count) slots *= 2;
    return slots;
}
constexpr std::size_t ShortNameScratchCount(std::size_t count) {
    return count + HashSlotsFor(count);
}

// Gives every entry of one folder its short name. names: the folder's count
// host entry names as readdir gives them (without "." and ".."), in any
// order. short_names: count slots, filled in the same order. scratch:
// ShortNameScratchCount(count) slots of working storage.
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
                      std::uint32_t* scratch);

// The entry (index into names) that one DOS path component names, or -1.
// component: code page 437 bytes. An entry matches when the component is its
// short name, or its host name in code page 437, without regard to case
// (a to z against A to Z). Several matches: the one whose host name the
// component is exactly, else the one whose short name it is, else the first
// in byte order. A host name with a character code page 437 lacks is reached
// only by its short name; an entry whose short name is empty, only by its
// host name.
long FindDosComponent(const char* const* names, const ShortName* short_names, std::size_t count,
                      const std::uint8_t* component, std::size_t length);

// The entry whose host name is exactly host_name (byte for byte), or -1.
long FindHostName(const char* const* names, std::size_t count, const char* host_name);

// A short name as program text: its DOS face on the screen.
ShortText<12> ShortNameText(const ShortName& short_name);

// Host text (UTF-8) in code page 437: each character by its code page 437
// byte, "?" for one that code page 437 lacks (or a broken sequence). True
// when every character had a byte and the whole text fitted.
bool Cp437FromHost(const char* host_text, ShortText<>& text);

// ---- Host paths on the command line ------------------------------------------
enum class ArgumentKind : std::uint8_t {
    OptionGroup,  // begins with "-", or with "/" and has no other "/": passed as typed
    HostPath,     // any other argument with a "/" in it: converted to DOS form
    HostName,     // no "/": the short name of the entry it names, else as typed
};
ArgumentKind ClassifyArgument(const char* argument);

// The seam to the host's folders. list fills names with the entry names of
// the host folder at folder (an absolute host path, "/" for the root,
// without "." or ".." components), leaving out "." and "..", and returns
// their count; or -1 when the folder cannot be read or has more than
// capacity entries. The names stay valid until the next call. exists, where
// given, tells whether a host path names an entry at all (a folder that may
// be searched but not listed still answers it).
struct HostFolderLister {
    void* context = nullptr;
    long (*list)(void* context, const char* folder, const char** names,
                 std::size_t capacity) = nullptr;
    bool (*exists)(void* context, const char* path) = nullptr;
};

// Storage for one folder's names and short names while converting.
struct FolderWorkspace {
    const char** names = nullptr;       // capacity slots
    ShortName* short_names = nullptr;   // capacity slots
    std::uint32_t* scratch = nullptr;   // ShortNameScratchCount(capacity) slots
    std::size_t capacity = 0;           // the most entries a folder may have
};

// The DOS form of one command-line argument (UTF-8) with the host's working
// directory (an absolute host path). An option group is passed as typed. A
// path: "C:\" in front when absolute, "\" for each "/" (runs of "/" count as
// one), each component that exists (byte for byte, in the folder the path
// has reached; "." and ".." taken by their text, as the program itself takes
// them) by its short name, every other component as typed. Typed text is
// given in code page 437 ("?" for a character it lacks). "~" is not special:
// the shell has expanded it or meant it as a name.
void DosFormOfArgument(const char* argument, const char* working_directory,
                       const HostFolderLister& lister, const FolderWorkspace& workspace,
                       ShortText<>& dos_argument);

// The working directory in DOS form: each component by its short name,
// joined by "\", no leading backslash, empty for the root. False when a
// component cannot be found: the working directory no longer exists.
bool DosWorkingDirectory(const char* working_directory, const HostFolderLister& lister,
                         const FolderWorkspace& workspace, ShortText<>& directory);
