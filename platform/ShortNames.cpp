// The DOS face of host names: 8.3 validity, a folder's short aliases, DOS
// component matching, and command-line arguments in DOS form.
#include "platform/ShortNames.h"

#include <algorithm>
#include <cstring>

#include "platform/CodePage.h"

namespace {

constexpr std::uint32_t kEmptySlot = 0xFFFFFFFFu;
constexpr std::size_t kAliasBaseMost = 6;   // name characters in an alias, at most
constexpr std::size_t kExtensionMost = 3;
constexpr std::size_t kNameMost = 8;
constexpr std::size_t kHostPathMost = 4096;  // a host path the conversion follows

std::uint8_t UpperAscii(std::uint8_t ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<std::uint8_t>(ch - 'a' + 'A') : ch;
}

// Characters DOS refuses in a name: control characters, the blank, and the
// separators and wildcards. The dot is a separator, handled by the callers.
bool RefusedByDos(int ch) {
    if (ch < 0x20 || ch == 0x7F || ch == ' ') return true;
    return std::strchr("\"*+,/:;<=>?[\\]|", ch) != nullptr;
}

// The next character of host text as a code page 437 byte, or -1 when code
// page 437 lacks it (a broken sequence too). Advances pos past it.
int NextCp437(const std::uint8_t* text, std::size_t end, std::size_t& pos) {
    std::size_t used = 1;
    const char32_t code_point = DecodeUtf8(text + pos, end - pos, used);
    pos += used == 0 ? 1 : used;
    return Cp437FromUnicode(code_point);
}

const std::uint8_t* Bytes(const char* text) { return reinterpret_cast<const std::uint8_t*>(text); }

bool SameIgnoringCase(const std::uint8_t* a, std::size_t a_length, const std::uint8_t* b,
                      std::size_t b_length) {
    if (a_length != b_length) return false;
    for (std::size_t i = 0; i < a_length; ++i) {
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    }
    return true;
}

// ---- The set of short names a folder has so far, in the caller's scratch --
struct NameSet {
    std::uint32_t* slots;        // entry indexes, kEmptySlot where free
    std::size_t slot_count;      // a power of two, at least twice the entries
    const ShortName* short_names;
};

std::size_t HashOf(const char* text) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (; *text != '\0'; ++text) {
        hash ^= static_cast<std::uint8_t>(*text);
        hash *= 16777619u;
    }
    return hash;
}

bool Contains(const NameSet& set, const char* text) {
    for (std::size_t slot = HashOf(text) & (set.slot_count - 1);; slot = (slot + 1) & (set.slot_count - 1)) {
        if (set.slots[slot] == kEmptySlot) return false;
        if (std::strcmp(set.short_names[set.slots[slot]].text, text) == 0) return true;
    }
}

void Insert(NameSet& set, std::uint32_t index) {
    std::size_t slot = HashOf(set.short_names[index].text) & (set.slot_count - 1);
    while (set.slots[slot] != kEmptySlot) slot = (slot + 1) & (set.slot_count - 1);
    set.slots[slot] = index;
}

// ---- Aliases ------------------------------------------------------------------
struct AliasParts {
    std::uint8_t base[kAliasBaseMost] = {};
    std::size_t base_length = 0;
    std::uint8_t extension[kExtensionMost] = {};
    std::size_t extension_length = 0;
};

// Up to most characters of text[begin..end) that a DOS name may hold, upper-cased.
std::size_t FilterInto(const std::uint8_t* text, std::size_t begin, std::size_t end,
                       std::uint8_t* out, std::size_t most) {
    std::size_t length = 0;
    std::size_t pos = begin;
    while (pos < end && length < most) {
        const int ch = NextCp437(text, end, pos);
        if (ch < 0 || ch == '.' || RefusedByDos(ch)) continue;
        out[length++] = UpperAscii(static_cast<std::uint8_t>(ch));
    }
    return length;
}

// The name part is what comes before the last dot, leading dots skipped (a
// leading dot marks a hidden file, not an extension); the extension is what
// follows the last dot.
AliasParts AliasPartsOf(const char* host_name) {
    const std::uint8_t* text = Bytes(host_name);
    const std::size_t length = std::strlen(host_name);
    std::size_t start = 0;
    while (start < length && text[start] == '.') ++start;
    std::size_t last_dot = length;
    for (std::size_t i = start; i < length; ++i) {
        if (text[i] == '.') last_dot = i;
    }
    AliasParts parts;
    parts.base_length = FilterInto(text, start, last_dot, parts.base, kAliasBaseMost);
    if (last_dot < length) {
        parts.extension_length = FilterInto(text, last_dot + 1, length, parts.extension, kExtensionMost);
    }
    return parts;
}

void BuildAlias(const AliasParts& parts, std::uint32_t number, ShortName& alias) {
    char digits[8];
    std::size_t digit_count = 0;
    for (std::uint32_t rest = number; rest > 0; rest /= 10) digits[digit_count++] = static_cast<char>('0' + rest % 10);
    const std::size_t keep = std::min(parts.base_length, kNameMost - 1 - digit_count);
    std::size_t at = 0;
    for (std::size_t i = 0; i < keep; ++i) alias.text[at++] = static_cast<char>(parts.base[i]);
    alias.text[at++] = '~';
    while (digit_count > 0) alias.text[at++] = digits[--digit_count];
    if (parts.extension_length > 0) {
        alias.text[at++] = '.';
        for (std::size_t i = 0; i < parts.extension_length; ++i) alias.text[at++] = static_cast<char>(parts.extension[i]);
    }
    alias.text[at] = '\0';
}

// The last number given to each of a few recent alias parts.
constexpr std::size_t kRecentAliases = 8;
struct RecentAliases {
    AliasParts parts[kRecentAliases];
    std::uint32_t last_number[kRecentAliases] = {};
    std::size_t used = 0;  // slots filled
    std::size_t next = 0;  // the slot a new parts takes, round robin
};

bool SameParts(const AliasParts& a, const AliasParts& b) {
    return a.base_length == b.base_length && a.extension_length == b.extension_length &&
           std::memcmp(a.base, b.base, a.base_length) == 0 &&
           std::memcmp(a.extension, b.extension, a.extension_length) == 0;
}

// The last number given to these parts (0 for none yet), as a slot to update.
std::uint32_t& LastNumberFor(RecentAliases& recent, const AliasParts& parts) {
    for (std::size_t i = 0; i < recent.used; ++i) {
        if (SameParts(recent.parts[i], parts)) return recent.last_number[i];
    }
    const std::size_t slot = recent.next;
    recent.next = (recent.next + 1) % kRecentAliases;
    if (recent.used < kRecentAliases) ++recent.used;
    recent.parts[slot] = parts;
    recent.last_number[slot] = 0;
    return recent.last_number[slot];
}

// ---- Host paths, lexically ----------------------------------------------------
struct HostPath {
    char text[kHostPathMost] = {'/'};  // absolute, no trailing "/" except the root
    std::size_t length = 1;
};

// Adds a component; false (path unchanged) when it does not fit.
bool Push(HostPath& path, const char* component, std::size_t count) {
    const std::size_t separator = path.length > 1 ? 1 : 0;
    if (path.length + separator + count + 1 > kHostPathMost) return false;
    if (separator) path.text[path.length++] = '/';
    std::memcpy(path.text + path.length, component, count);
    path.length += count;
    path.text[path.length] = '\0';
    return true;
}

// Goes up one folder; the root stays the root.
void Pop(HostPath& path) {
    while (path.length > 1 && path.text[path.length - 1] != '/') --path.length;
    if (path.length > 1) --path.length;
    path.text[path.length] = '\0';
}

bool IsDot(const char* component, std::size_t count) { return count == 1 && component[0] == '.'; }
bool IsDotDot(const char* component, std::size_t count) {
    return count == 2 && component[0] == '.' && component[1] == '.';
}

// The next component of a "/"-separated path at or after pos: its start and
// length; false at the end.
bool NextComponent(const char* path, std::size_t& pos, std::size_t& start, std::size_t& count) {
    while (path[pos] == '/') ++pos;
    if (path[pos] == '\0') return false;
    start = pos;
    while (path[pos] != '\0' && path[pos] != '/') ++pos;
    count = pos - start;
    return true;
}

// A path with "." and ".." taken by their text.
HostPath Normalised(const char* path) {
    HostPath result;
    std::size_t pos = 0, start = 0, count = 0;
    while (NextComponent(path, pos, start, count)) {
        if (IsDot(path + start, count)) continue;
        if (IsDotDot(path + start, count)) {
            Pop(result);
        } else {
            Push(result, path + start, count);
        }
    }
    return result;
}

// The short name of the entry of folder named exactly name, if there is one.
bool ShortNameInFolder(const HostPath& folder, const char* name, const HostFolderLister& lister,
                       const FolderWorkspace& workspace, ShortName& short_name) {
    const long count = lister.list(lister.context, folder.text, workspace.names, workspace.capacity);
    if (count < 0) return false;
    const std::size_t entries = static_cast<std::size_t>(count);
    const long index = FindHostName(workspace.names, entries, name);
    if (index < 0) return false;
    FolderShortNames(workspace.names, entries, workspace.short_names, workspace.scratch);
    short_name = workspace.short_names[index];
    return true;
}

}  // namespace

bool DosNameOf(const char* host_name, ShortName& dos_name) {
    const std::uint8_t* text = Bytes(host_name);
    const std::size_t length = std::strlen(host_name);
    std::size_t name_chars = 0, extension_chars = 0, at = 0, pos = 0;
    bool in_extension = false;
    while (pos < length) {
        const int ch = NextCp437(text, length, pos);
        if (ch < 0) return false;
        if (ch == '.') {
            if (in_extension || name_chars == 0) return false;
            in_extension = true;
        } else if (RefusedByDos(ch)) {
            return false;
        } else if (in_extension ? ++extension_chars > kExtensionMost : ++name_chars > kNameMost) {
            return false;
        }
        dos_name.text[at++] = static_cast<char>(UpperAscii(static_cast<std::uint8_t>(ch)));
    }
    dos_name.text[at] = '\0';
    return name_chars > 0 && !(in_extension && extension_chars == 0);
}

bool IsDosName(const char* host_name) {
    ShortName unused;
    return DosNameOf(host_name, unused);
}

void FolderShortNames(const char* const* names, std::size_t count, ShortName* short_names,
                      std::uint32_t* scratch) {
    std::uint32_t* order = scratch;
    NameSet taken{scratch + count, HashSlotsFor(count), short_names};
    std::fill(taken.slots, taken.slots + taken.slot_count, kEmptySlot);
    for (std::size_t i = 0; i < count; ++i) {
        order[i] = static_cast<std::uint32_t>(i);
        short_names[i].text[0] = '\0';
    }
    std::sort(order, order + count,
              [names](std::uint32_t a, std::uint32_t b) { return std::strcmp(names[a], names[b]) < 0; });

    // The valid 8.3 names first, so that no alias takes one.
    for (std::size_t k = 0; k < count; ++k) {
        ShortName own;
        if (DosNameOf(names[order[k]], own) && !Contains(taken, own.text)) {
            short_names[order[k]] = own;
            Insert(taken, order[k]);
        }
    }
    // Names are only ever added, so the lowest free number for the same parts
    // never goes down: a few recent parts remember where their search ended,
    // and a run of similar names costs one try each instead of a rising count.
    RecentAliases recent;
    for (std::size_t k = 0; k < count; ++k) {
        ShortName& alias = short_names[order[k]];
        if (alias.text[0] != '\0') continue;
        const AliasParts parts = AliasPartsOf(names[order[k]]);
        std::uint32_t& last_number = LastNumberFor(recent, parts);
        // At most count names are taken, so one of the count + 1 numbers after
        // the last is free.
        std::uint32_t number = last_number + 1;
        for (; number <= 9999999u; ++number) {
            BuildAlias(parts, number, alias);
            if (!Contains(taken, alias.text)) break;
        }
        last_number = number;
        Insert(taken, order[k]);
    }
}

long FindHostName(const char* const* names, std::size_t count, const char* host_name) {
    for (std::size_t i = 0; i < count; ++i) {
        if (std::strcmp(names[i], host_name) == 0) return static_cast<long>(i);
    }
    return -1;
}

long FindDosComponent(const char* const* names, const ShortName* short_names, std::size_t count,
                      const std::uint8_t* component, std::size_t length) {
    enum Rank { ExactHostName, ShortNameMatch, HostNameMatch, NoMatch };
    long best = -1;
    Rank best_rank = NoMatch;
    for (std::size_t i = 0; i < count; ++i) {
        ShortText<> host;
        const bool reachable = Cp437FromHost(names[i], host);
        const std::uint8_t* short_text = Bytes(short_names[i].text);
        Rank rank = NoMatch;
        if (reachable && host.length == length && std::memcmp(host.chars, component, length) == 0) {
            rank = ExactHostName;
        } else if (short_text[0] != '\0' &&
                   SameIgnoringCase(short_text, std::strlen(short_names[i].text), component, length)) {
            rank = ShortNameMatch;
        } else if (reachable && SameIgnoringCase(host.chars, host.length, component, length)) {
            rank = HostNameMatch;
        } else {
            continue;
        }
        if (rank < best_rank || (rank == best_rank && std::strcmp(names[i], names[best]) < 0)) {
            best = static_cast<long>(i);
            best_rank = rank;
        }
    }
    return best;
}

ShortText<12> ShortNameText(const ShortName& short_name) {
    return TextFromBytes<12>(short_name.text, std::strlen(short_name.text));
}

bool Cp437FromHost(const char* host_text, ShortText<>& text) {
    const std::uint8_t* bytes = Bytes(host_text);
    const std::size_t length = std::strlen(host_text);
    text.length = 0;
    bool every_one = true;
    std::size_t pos = 0;
    while (pos < length) {
        if (text.length == text.capacity) return false;
        const int ch = NextCp437(bytes, length, pos);
        if (ch < 0) every_one = false;
        AppendChar(text, ch < 0 ? static_cast<std::uint8_t>('?') : static_cast<std::uint8_t>(ch));
    }
    return every_one;
}

ArgumentKind ClassifyArgument(const char* argument) {
    if (argument[0] == '-') return ArgumentKind::OptionGroup;
    if (argument[0] == '/' && std::strchr(argument + 1, '/') == nullptr) return ArgumentKind::OptionGroup;
    if (std::strchr(argument, '/') != nullptr) return ArgumentKind::HostPath;
    return ArgumentKind::HostName;
}

void DosFormOfArgument(const char* argument, const char* working_directory,
                       const HostFolderLister& lister, const FolderWorkspace& workspace,
                       ShortText<>& dos_argument) {
    if (ClassifyArgument(argument) == ArgumentKind::OptionGroup) {
        Cp437FromHost(argument, dos_argument);
        return;
    }
    dos_argument.length = 0;
    const bool absolute = argument[0] == '/';
    HostPath folder = absolute ? HostPath{} : Normalised(working_directory);
    if (absolute) Append(dos_argument, "C:\\");
    bool folder_fits = true;  // the lexical folder fitted the host path buffer
    bool first = true;
    std::size_t pos = 0, start = 0, count = 0;
    while (NextComponent(argument, pos, start, count)) {
        if (!first) AppendChar(dos_argument, '\\');
        first = false;
        char component[kHostPathMost];
        const std::size_t kept = std::min(count, kHostPathMost - 1);
        std::memcpy(component, argument + start, kept);
        component[kept] = '\0';
        if (IsDot(component, count)) {
            Append(dos_argument, ".");
            continue;
        }
        if (IsDotDot(component, count)) {
            Append(dos_argument, "..");
            Pop(folder);
            continue;
        }
        ShortName short_name;
        if (folder_fits && kept == count &&
            ShortNameInFolder(folder, component, lister, workspace, short_name)) {
            Append(dos_argument, ShortNameText(short_name));
        } else {
            ShortText<> typed;
            Cp437FromHost(component, typed);
            Append(dos_argument, typed);
        }
        folder_fits = folder_fits && Push(folder, component, kept);
    }
    const std::size_t length = std::strlen(argument);
    if (!first && length > 0 && argument[length - 1] == '/') AppendChar(dos_argument, '\\');
}

bool DosWorkingDirectory(const char* working_directory, const HostFolderLister& lister,
                         const FolderWorkspace& workspace, ShortText<>& directory) {
    directory.length = 0;
    const HostPath target = Normalised(working_directory);
    HostPath folder;
    std::size_t pos = 0, start = 0, count = 0;
    while (NextComponent(target.text, pos, start, count)) {
        char component[kHostPathMost];
        std::memcpy(component, target.text + start, count);
        component[count] = '\0';
        ShortName short_name;
        if (!ShortNameInFolder(folder, component, lister, workspace, short_name)) return false;
        if (directory.length > 0) AppendChar(directory, '\\');
        Append(directory, ShortNameText(short_name));
        Push(folder, component, count);
    }
    return true;
}
