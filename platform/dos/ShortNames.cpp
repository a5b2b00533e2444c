// The DOS face of host names: 8.3 validity, a folder's short aliases, DOS
// component matching, and command-line arguments in DOS form.
#include "platform/dos/ShortNames.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/AsciiText.h"
#include "platform/dos/CodePage.h"
#include "platform/dos/HostPath.h"

namespace {

constexpr std::uint32_t kEmptySlot = 0xFFFFFFFFu;
constexpr std::size_t kAliasBaseMost = 6;   // name characters in an alias, at most
constexpr std::size_t kExtensionMost = 3;
constexpr std::size_t kNameMost = 8;


// Characters DOS refuses in a name: control characters, the blank, and the
// separators and wildcards. The dot is a separator, handled by the callers.
constexpr bool RefusedInAName(int ch) {
    if (ch < 0x20 || ch == 0x7F || ch == ' ') return true;
    for (const char* refused = "\"*+,/:;<=>?[\\]|"; *refused != '\0'; ++refused) {
        if (*refused == ch) return true;
    }
    return false;
}

struct RefusedTable {
    bool refused[256] = {};
    constexpr RefusedTable() {
        for (int ch = 0; ch < 256; ++ch) refused[ch] = RefusedInAName(ch);
    }
};
constexpr RefusedTable kRefused;

bool RefusedByDos(int ch) { return ch >= 0 && ch < 256 && kRefused.refused[ch]; }

// The next character of host text as a code page 437 byte, or -1 when code
// page 437 lacks it (a broken sequence too). Advances pos past it.
int NextCp437(const std::uint8_t* text, std::size_t end, std::size_t& pos) {
    if (text[pos] >= 0x20 && text[pos] < 0x7F) return text[pos++];  // printable ASCII is itself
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
// An ASCII name (most are) needs no decoding: its bytes are its characters.
std::size_t FilterAsciiInto(const std::uint8_t* text, std::size_t begin, std::size_t end, std::uint8_t* out,
                            std::size_t most) {
    std::size_t length = 0;
    for (std::size_t pos = begin; pos < end && length < most; ++pos) {
        const std::uint8_t ch = text[pos];
        if (ch != '.' && !kRefused.refused[ch]) out[length++] = UpperAscii(ch);
    }
    return length;
}

AliasParts AliasPartsOf(const char* host_name) {
    const std::uint8_t* text = Bytes(host_name);
    std::size_t start = 0;
    while (text[start] == '.') ++start;
    std::size_t last_dot = SIZE_MAX;  // none yet
    bool ascii = true;
    std::size_t length = start;
    for (; text[length] != '\0'; ++length) {
        if (text[length] == '.') last_dot = length;
        ascii = ascii && text[length] < 0x80;
    }
    if (last_dot == SIZE_MAX) last_dot = length;
    AliasParts parts;
    if (ascii) {
        parts.base_length = FilterAsciiInto(text, start, last_dot, parts.base, kAliasBaseMost);
        if (last_dot < length) {
            parts.extension_length = FilterAsciiInto(text, last_dot + 1, length, parts.extension, kExtensionMost);
        }
        return parts;
    }
    parts.base_length = FilterInto(text, start, last_dot, parts.base, kAliasBaseMost);
    if (last_dot < length) {
        parts.extension_length = FilterInto(text, last_dot + 1, length, parts.extension, kExtensionMost);
    }
    return parts;
}

void BuildAlias(const AliasParts& parts, std::uint32_t number, ShortName& alias) {
    char digits[kMaxDecimalDigits];
    const std::size_t digit_count = DecimalDigits(number, digits);
    const std::size_t keep = std::min(parts.base_length, kNameMost - 1 - digit_count);
    std::size_t at = 0;
    for (std::size_t i = 0; i < keep; ++i) alias.text[at++] = static_cast<char>(parts.base[i]);
    alias.text[at++] = '~';
    for (std::size_t i = 0; i < digit_count; ++i) alias.text[at++] = digits[i];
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

// A few bytes compared in place (a call to memcmp costs more than they do).
bool SameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

bool SameParts(const AliasParts& a, const AliasParts& b) {
    return a.base_length == b.base_length && a.extension_length == b.extension_length &&
           SameBytes(a.base, b.base, a.base_length) && SameBytes(a.extension, b.extension, a.extension_length);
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
// The paths here are absolute, with no trailing "/" except the root's.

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
            AppendComponent(result, path + start, count);
        }
    }
    return result;
}

// The folder's listing, or false when it cannot be listed.
bool ListingOf(const HostPath& folder, const HostFolderSource& source, FolderListing& listing) {
    listing = FolderListing{};
    return source.list != nullptr && source.list(source.context, folder.text, listing);
}

// The entry of the listing named exactly name, or -1.
long ExactEntry(const FolderListing& listing, const char* name, std::size_t count) {
    if (count == 0) return -1;
    for (std::size_t i = 0; i < listing.count; ++i) {
        const char* entry = listing.names[i];
        if (entry[0] == name[0] && std::strncmp(entry, name, count) == 0 && entry[count] == '\0') {
            return static_cast<long>(i);
        }
    }
    return -1;
}

// The one entry whose name is name but for case (a to z), or -1 when none
// is, or more than one.
long OnlyEntryButForCase(const FolderListing& listing, const char* name, std::size_t count) {
    long found = -1;
    if (count == 0) return -1;
    const std::uint8_t first = UpperAscii(static_cast<std::uint8_t>(name[0]));
    for (std::size_t i = 0; i < listing.count; ++i) {
        const char* entry = listing.names[i];
        if (UpperAscii(static_cast<std::uint8_t>(entry[0])) != first || std::strlen(entry) != count ||
            !SameIgnoringCase(Bytes(entry), count, Bytes(name), count)) {
            continue;
        }
        if (found >= 0) return -1;  // two: the name tells them not apart
        found = static_cast<long>(i);
    }
    return found;
}

// name, then name but for case.
long EntryNamed(const FolderListing& listing, const char* name, std::size_t count) {
    const long exact = ExactEntry(listing, name, count);
    return exact >= 0 ? exact : OnlyEntryButForCase(listing, name, count);
}

// Each of the helpers below that holds a whole path (4 KiB) is a call of
// its own (noinline): their paths are then on the stack one at a time, as
// they are used, instead of all together in their caller's frame.
[[gnu::noinline]] bool IsFolderEntry(const HostPath& folder, const char* name, const HostFolderSource& source) {
    if (source.is_folder == nullptr) return false;
    HostPath path = folder;
    if (!AppendComponent(path, name, std::strlen(name))) return false;
    return source.is_folder(source.context, path.text);
}

// A typed last component without a dot: the table first, as the program
// assumes .DBF, then the name itself when it is no folder.
[[gnu::noinline]] long HostEntryWithoutDot(const HostPath& folder, const FolderListing& listing, const char* name,
                                           std::size_t count, const HostFolderSource& source) {
    char with_extension[kHostPathCapacity];
    if (count + 5 > sizeof with_extension) return -1;
    std::memcpy(with_extension, name, count);
    for (const char* extension : {".dbf", ".DBF"}) {
        std::memcpy(with_extension + count, extension, 5);
        const long exact = ExactEntry(listing, with_extension, count + 4);
        if (exact >= 0) return exact;
    }
    std::memcpy(with_extension + count, ".dbf", 5);
    const long table = OnlyEntryButForCase(listing, with_extension, count + 4);
    if (table >= 0) return table;
    const long itself = EntryNamed(listing, name, count);
    if (itself >= 0 && !IsFolderEntry(folder, listing.names[itself], source)) return itself;
    return -1;
}

// The entry a typed last component names on the host, or -1 (the rules are
// at DosFormOfArgument).
long HostEntryFor(const HostPath& folder, const FolderListing& listing, const char* name,
                  std::size_t count, const HostFolderSource& source) {
    if (std::memchr(name, '.', count) != nullptr) {
        const long named = EntryNamed(listing, name, count);
        // "NAME." is the name alone, as the program reads it.
        const bool dot_alone = count > 1 && name[count - 1] == '.' && std::memchr(name, '.', count - 1) == nullptr;
        return (named >= 0 || !dot_alone) ? named : EntryNamed(listing, name, count - 1);
    }
    // No extension: the program assumes .DBF, so the table comes first.
    return HostEntryWithoutDot(folder, listing, name, count, source);
}

// Appends a component behind a backslash (none right after "C:\" or at the
// start of a relative form).
void AppendComponent(PathText& dos_form, const ShortText<>& component) {
    if (dos_form.length > 0 && dos_form.chars[dos_form.length - 1] != '\\') AppendChar(dos_form, '\\');
    Append(dos_form, component);
}

// The component as typed, in code page 437 (its bytes converted where they
// lie: no copy of it is made).
void AppendTyped(PathText& dos_form, const char* component, std::size_t count) {
    ShortText<> text;
    Cp437FromHostBytes(component, count, text);
    AppendComponent(dos_form, text);
}

// A host name that is a DOS 8.3 name in upper-case ASCII already is its
// own short name whatever else its folder holds: among the names that
// differ from it only in case it comes first in byte order, and 8.3 names
// are given their own before any alias is made. Such an entry needs no
// listing of its folder, when the host has it. (Past ASCII a glyph may be
// spelt by two characters, ß by β too, and the other spelling may come
// first and hold the name.)
// The entry is looked for behind folder itself, which is as it was after.
bool OwnShortNameThere(HostPath& folder, const char* name, std::size_t count,
                       const HostFolderSource& source, ShortName& short_name) {
    char text[kShortNameSize * 3];
    if (count >= sizeof text || source.exists == nullptr) return false;
    std::memcpy(text, name, count);
    text[count] = '\0';
    for (std::size_t i = 0; i < count; ++i) {
        if (UpperAscii(text[i]) != text[i] || static_cast<std::uint8_t>(text[i]) >= 0x80) return false;
    }
    if (!DosNameOf(text, short_name)) return false;
    const std::size_t before = folder.length;
    const bool there = AppendComponent(folder, name, count) && source.exists(source.context, folder.text);
    folder.length = before;
    folder.text[before] = '\0';
    return there;
}

// The DOS form of an absolute host folder, each component by its short
// name: "C:\" and the components. False when a component is not found.
// target: the folder's components, "/" between them; "." and ".." are
// names here (a caller with those normalises first).
bool AbsoluteDosForm(const char* target, const HostFolderSource& source, PathText& dos_form) {
    dos_form.length = 0;
    Append(dos_form, "C:\\");
    HostPath folder;
    std::size_t pos = 0, start = 0, count = 0;
    while (NextComponent(target, pos, start, count)) {
        ShortName own;
        if (OwnShortNameThere(folder, target + start, count, source, own)) {
            AppendComponent(dos_form, ShortNameText(own));
            AppendComponent(folder, target + start, count);
            continue;
        }
        FolderListing listing;
        if (!ListingOf(folder, source, listing)) return false;
        const long index = ExactEntry(listing, target + start, count);
        if (index < 0) return false;
        AppendComponent(dos_form, ShortNameText(ShortNameOf(listing, static_cast<std::size_t>(index))));
        AppendComponent(folder, target + start, count);
    }
    return true;
}

// In a folder that cannot be listed: whether the host has the entry at
// path, which is then remembered to be reached by its name.
bool ExistsUnlisted(const HostPath& path, const HostFolderSource& source) {
    if (source.exists == nullptr || !source.exists(source.context, path.text)) return false;
    if (source.remember != nullptr) source.remember(source.context, path.text);
    return true;
}

// The last component in a folder that cannot be listed: only names the host
// has exactly, by the same rules as HostEntryFor without the other cases;
// the host's name as typed, else the name as typed.
[[gnu::noinline]] void UnlistedEntryFor(const HostPath& folder, const char* name, std::size_t count,
                      const HostFolderSource& source, PathText& dos_form) {
    char candidate[kHostPathCapacity];
    const bool has_dot = std::memchr(name, '.', count) != nullptr;
    if (count + 5 <= sizeof candidate) {
        std::memcpy(candidate, name, count);
        const char* const extensions[] = {".dbf", ".DBF", ""};
        for (const char* extension : extensions) {
            if (has_dot && extension[0] != '\0') continue;
            const std::size_t length = count + std::strlen(extension);
            std::memcpy(candidate + count, extension, std::strlen(extension) + 1);
            HostPath path = folder;
            if (!AppendComponent(path, candidate, length)) break;
            if (!has_dot && extension[0] == '\0' && source.is_folder != nullptr &&
                source.is_folder(source.context, path.text)) {
                break;  // a folder is no table to assume .DBF away for
            }
            if (ExistsUnlisted(path, source)) {
                AppendTyped(dos_form, candidate, length);
                if (std::memchr(candidate, '.', length) == nullptr) AppendChar(dos_form, '.');
                return;
            }
        }
    }
    AppendTyped(dos_form, name, count);
}

// The last component without a listing, when the first name the rules of
// HostEntryFor try that the host has is its own short name: the name with
// ".DBF" (after no "name.dbf"), or the name with its dot. False when that
// cannot be told without the listing.
// The entries are looked for behind folder itself, which is as it was after.
// Only a name short enough to be an 8.3 name can be its own short name
// (OwnShortNameThere), so a longer one is not looked for.
bool OwnEntryFor(HostPath& folder, const char* name, std::size_t count,
                 const HostFolderSource& source, PathText& dos_form) {
    char candidate[kShortNameSize * 3];
    const bool has_dot = std::memchr(name, '.', count) != nullptr;
    if (source.exists == nullptr || count + (has_dot ? 0 : 4) >= sizeof candidate) return false;
    std::memcpy(candidate, name, count);
    std::size_t length = count;
    if (!has_dot) {
        std::memcpy(candidate + count, ".dbf", 5);
        const std::size_t before = folder.length;
        const bool appended = AppendComponent(folder, candidate, count + 4);
        const bool lower_dbf_there = appended && source.exists(source.context, folder.text);
        folder.length = before;
        folder.text[before] = '\0';
        if (!appended || lower_dbf_there) return false;
        std::memcpy(candidate + count, ".DBF", 5);
        length = count + 4;
    }
    ShortName own;
    if (!OwnShortNameThere(folder, candidate, length, source, own)) return false;
    AppendComponent(dos_form, ShortNameText(own));
    return true;
}

// ---- Short names worked out one at a time ---------------------------------------
// A folder's short names depend on one another, but only within small groups:
// an 8.3 name is held by the first in byte order of the entries that have it
// (names that differ only in case), and an alias can only meet the aliases
// of entries whose alias parts begin alike (with d digits to its number an
// alias keeps at most 7 - d base characters, and no number exceeds the
// folder's entry count) and the 8.3 names spelt like them. So one entry's
// short name needs only the entries of its group, found by a quick test of
// a byte or two on each name, and FolderShortNames over those gives every
// one of them the short name it has in the whole folder.

// Base characters two aliases of a folder of count entries share, at
// least, when they are alike: 7 less the digits of the highest number.
std::size_t GroupKeyLength(std::size_t count) {
    std::size_t digits = 1;
    for (std::size_t n = count; n >= 10; n /= 10) ++digits;
    return digits >= 7 ? 0 : 7 - digits;
}

// Whether the alias base of name may begin with key (key_length filtered,
// upper-cased characters): false only when it certainly does not. Bytes
// past ASCII, and dots (the base may end there), are left to AliasPartsOf.
bool MayStartAliasBase(const char* name, const std::uint8_t* key, std::size_t key_length) {
    const std::uint8_t* at = Bytes(name);
    while (*at == '.') ++at;
    for (std::size_t matched = 0; matched < key_length; ++at) {
        const std::uint8_t ch = *at;
        if (ch == '\0') return false;  // the base ends before the key does
        if (ch >= 0x80 || ch == '.') return true;
        if (kRefused.refused[ch]) continue;
        if (UpperAscii(ch) != key[matched]) return false;
        ++matched;
    }
    return true;
}

// Whether two entries' aliases are in one group: the same extension and the
// same first key_length base characters (all of a shorter base).
bool SameGroup(const AliasParts& a, const AliasParts& b, std::size_t key_length) {
    const std::size_t a_kept = std::min(a.base_length, key_length);
    const std::size_t b_kept = std::min(b.base_length, key_length);
    return a_kept == b_kept && a.extension_length == b.extension_length && SameBytes(a.base, b.base, a_kept) &&
           SameBytes(a.extension, b.extension, a.extension_length);
}

// False when name is certainly no 8.3 name: more than 8 ASCII characters
// before a dot.
bool MayBeDosName(const char* name) {
    for (std::size_t i = 0; i <= kNameMost; ++i) {
        const auto ch = static_cast<std::uint8_t>(name[i]);
        if (ch == '\0' || ch == '.' || ch >= 0x80) return true;
    }
    return false;
}

bool IsAsciiText(const char* text) {
    for (; *text != '\0'; ++text) {
        if (static_cast<std::uint8_t>(*text) >= 0x80) return false;
    }
    return true;
}

bool EqualIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0'; ++a, ++b) {
        if (UpperAscii(*a) != UpperAscii(*b)) return false;
    }
    return *b == '\0';
}

// The listing's work space, carved for a group of up to count entries.
struct GroupWork {
    const char** names;        // the group's host names
    std::uint32_t* index;      // each one's index in the listing
    ShortName* short_names;    // FolderShortNames' answer for each
    std::uint32_t* scratch;    // its working storage
};

GroupWork CarveWork(void* work, std::size_t count) {
    auto* bytes = static_cast<unsigned char*>(work);
    const std::size_t short_at = count * (sizeof(const char*) + sizeof(std::uint32_t));
    const std::size_t scratch_at = (short_at + count * sizeof(ShortName) + 3) & ~std::size_t{3};
    return GroupWork{reinterpret_cast<const char**>(bytes), reinterpret_cast<std::uint32_t*>(bytes + count * sizeof(const char*)),
                     reinterpret_cast<ShortName*>(bytes + short_at), reinterpret_cast<std::uint32_t*>(bytes + scratch_at)};
}

// The entries whose alias base may begin with key (and the one at also, when
// it is an index), given their short names as in the whole folder; how many.
std::size_t WorkOutGroup(const FolderListing& listing, const std::uint8_t* key, std::size_t key_length,
                         std::size_t also, GroupWork& group) {
    group = CarveWork(listing.work, listing.count);
    std::size_t members = 0;
    for (std::size_t j = 0; j < listing.count; ++j) {
        if (j != also && !MayStartAliasBase(listing.names[j], key, key_length)) continue;
        group.names[members] = listing.names[j];
        group.index[members++] = static_cast<std::uint32_t>(j);
    }
    FolderShortNames(group.names, members, group.short_names, group.scratch);
    return members;
}

const ShortName* KnownShortName(const FolderListing& listing, std::size_t index) {
    if (listing.known == nullptr) return nullptr;
    for (std::size_t slot = 0; slot < kKnownShortNames; ++slot) {
        if (listing.known->short_name[slot].text[0] != '\0' && listing.known->index[slot] == index) {
            return &listing.known->short_name[slot];
        }
    }
    return nullptr;
}

void Remember(const FolderListing& listing, std::size_t index, const ShortName& short_name) {
    if (listing.known == nullptr) return;
    KnownShortNames& known = *listing.known;
    known.index[known.next] = static_cast<std::uint32_t>(index);
    known.short_name[known.next] = short_name;
    known.next = (known.next + 1) % kKnownShortNames;
}

// The entry's own 8.3 name, upper-cased, when it is one and no entry before
// it in byte order has it too (in another case).
bool OwnDosName(const FolderListing& listing, std::size_t index, ShortName& own) {
    const char* name = listing.names[index];
    if (!MayBeDosName(name) || !DosNameOf(name, own)) return false;
    const bool ascii = IsAsciiText(name);
    const std::uint8_t first = UpperAscii(static_cast<std::uint8_t>(name[0]));
    for (std::size_t j = 0; j < listing.count; ++j) {
        const char* other = listing.names[j];
        // An ASCII letter has its two cases; a character past ASCII may be
        // spelt in other bytes (two code points for one code page 437 byte).
        const std::uint8_t other_first = UpperAscii(static_cast<std::uint8_t>(other[0]));
        if (first < 0x80 ? other_first != first : other_first < 0x80) continue;
        if (j == index || std::strcmp(other, name) >= 0) continue;
        ShortName theirs;
        if (ascii ? EqualIgnoringCase(other, name)
                  : DosNameOf(other, theirs) && std::strcmp(theirs.text, own.text) == 0) {
            return false;
        }
    }
    return true;
}

// How a name spells its alias parts, for telling names with the very same
// parts by their bytes alone: its ASCII bytes up to its sixth base
// character, and its last dot and what follows it.
struct PartsSpelling {
    const char* name = nullptr;
    std::size_t base_end = 0;     // bytes up to the sixth base character; 0: not to be told so
    std::size_t tail_at = 0;      // its last dot
    std::size_t tail_length = 0;  // the dot and what follows it
};

PartsSpelling SpellingOf(const char* name, const AliasParts& parts) {
    PartsSpelling spelling;
    if (name[0] == '.' || parts.base_length < kAliasBaseMost) return spelling;
    const char* last_dot = std::strrchr(name, '.');
    if (last_dot == nullptr) return spelling;
    std::size_t kept = 0, at = 0;
    for (; kept < kAliasBaseMost; ++at) {
        const auto ch = static_cast<std::uint8_t>(name[at]);
        if (ch >= 0x80) return spelling;
        if (ch != '.' && !kRefused.refused[ch]) ++kept;
    }
    spelling.tail_at = static_cast<std::size_t>(last_dot - name);
    spelling.tail_length = std::strlen(last_dot);
    if (spelling.tail_at < at) return spelling;
    for (std::size_t i = 0; i < spelling.tail_length; ++i) {
        if (static_cast<std::uint8_t>(last_dot[i]) >= 0x80) return spelling;
    }
    spelling.name = name;
    spelling.base_end = at;
    return spelling;
}

// True when other certainly has the parts the spelling's name has: it
// begins with the same bytes up to the sixth base character and ends with
// the same last dot and extension (a to z in either case). False when its
// bytes do not tell.
bool SpeltWithSameParts(const char* other, const PartsSpelling& spelling) {
    if (spelling.base_end == 0) return false;
    for (std::size_t i = 0; i < spelling.base_end; ++i) {
        if (UpperAscii(other[i]) != UpperAscii(spelling.name[i])) return false;
    }
    const std::size_t length = spelling.base_end + std::strlen(other + spelling.base_end);
    if (length < spelling.base_end + spelling.tail_length) return false;
    const char* tail = other + length - spelling.tail_length;
    for (std::size_t i = 0; i < spelling.tail_length; ++i) {
        if (UpperAscii(tail[i]) != UpperAscii(spelling.name[spelling.tail_at + i])) return false;
    }
    return true;
}

// The alias of an entry that does not keep its own name.
ShortName AliasOf(const FolderListing& listing, std::size_t index) {
    const char* name = listing.names[index];
    const AliasParts parts = AliasPartsOf(name);
    const std::size_t key_length = std::min(parts.base_length, GroupKeyLength(listing.count));
    // Mostly every other entry of the group has the very same parts and no
    // 8.3 name is spelt like an alias: the entries before this one in byte
    // order then hold the first numbers, one each.
    // Names spelt with the same base and extension are told by their bytes.
    const PartsSpelling spelling = SpellingOf(name, parts);
    std::size_t before = 0;
    bool alike = true;
    for (std::size_t j = 0; j < listing.count && alike; ++j) {
        const char* other = listing.names[j];
        if (j == index || !MayStartAliasBase(other, parts.base, key_length)) continue;
        ShortName own;
        const bool dos_name = MayBeDosName(other) && DosNameOf(other, own);
        if (!dos_name && SpeltWithSameParts(other, spelling)) {
            if (std::strcmp(other, name) < 0) ++before;
            continue;
        }
        const AliasParts theirs = AliasPartsOf(other);
        if (dos_name) {
            // An 8.3 name spelt like an alias may hold a number, and one of
            // the group may have to give its name up to another: worked out
            // in full below.
            alike = std::strchr(own.text, '~') == nullptr && !SameGroup(theirs, parts, key_length);
            continue;
        }
        if (!SameGroup(theirs, parts, key_length)) continue;
        alike = SameParts(theirs, parts);
        if (std::strcmp(other, name) < 0) ++before;
    }
    ShortName alias;
    if (alike) {
        BuildAlias(parts, static_cast<std::uint32_t>(before + 1), alias);
        return alias;
    }
    if (listing.work == nullptr) return alias;  // no room to work it out: none (empty)
    GroupWork group;
    const std::size_t members = WorkOutGroup(listing, parts.base, key_length, index, group);
    for (std::size_t m = 0; m < members; ++m) {
        if (group.index[m] == index) return group.short_names[m];
    }
    return alias;  // not reached: the entry itself is in its group
}

// The component as a short name could spell it: upper-cased, a valid 8.3
// name of code page 437 bytes. False when none could.
bool ShortNameFromText(const std::uint8_t* component, std::size_t length, ShortName& wanted) {
    if (length == 0 || length >= kShortNameSize) return false;
    std::size_t name_chars = 0, extension_chars = 0;
    bool in_extension = false;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t ch = component[i];
        if (ch == '.') {
            if (in_extension || name_chars == 0) return false;
            in_extension = true;
        } else if (kRefused.refused[ch] || (in_extension ? ++extension_chars > kExtensionMost
                                                          : ++name_chars > kNameMost)) {
            return false;
        }
        wanted.text[i] = static_cast<char>(UpperAscii(ch));
    }
    wanted.text[length] = '\0';
    return !(in_extension && extension_chars == 0);
}

// The entry whose alias is wanted (a valid short name), or -1.
long AliasHolder(const FolderListing& listing, const ShortName& wanted) {
    const char* text = wanted.text;
    const char* dot = std::strchr(text, '.');
    const std::size_t name_length = dot == nullptr ? std::strlen(text) : static_cast<std::size_t>(dot - text);
    std::size_t tilde = name_length;
    while (tilde > 0 && text[tilde - 1] != '~') --tilde;
    if (tilde == 0 || tilde == name_length || text[tilde] == '0' || listing.work == nullptr) return -1;
    for (std::size_t i = tilde; i < name_length; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
    }
    const std::size_t base_length = tilde - 1;  // before the "~"
    if (base_length > kAliasBaseMost) return -1;
    const std::size_t key_length = std::min(base_length, GroupKeyLength(listing.count));
    GroupWork group;
    const std::size_t members = WorkOutGroup(listing, Bytes(text), key_length, listing.count, group);
    for (std::size_t m = 0; m < members; ++m) {
        if (std::strcmp(group.short_names[m].text, text) == 0) return static_cast<long>(group.index[m]);
    }
    return -1;
}

// Whether name may be the component in code page 437, in any case: false
// when an ASCII byte of it tells otherwise.
bool MayBeHostName(const char* name, const std::uint8_t* component, std::size_t length) {
    for (std::size_t k = 0;; ++k) {
        const auto ch = static_cast<std::uint8_t>(name[k]);
        if (k == length) return ch == '\0' || ch >= 0x80;
        if (ch >= 0x80 || component[k] >= 0x80) return true;
        if (ch == '\0' || UpperAscii(ch) != UpperAscii(component[k])) return false;
    }
}

// The entry a short name worked out already answers for, when no host name
// can come before it: the component is in ASCII and has no lower-case
// letter, so that an entry named exactly so would be the first of those
// that differ from it only in case and hold it as its short name. -1 when
// that cannot be told so.
long KnownHolder(const FolderListing& listing, const std::uint8_t* component, std::size_t length) {
    if (listing.known == nullptr || listing.short_names != nullptr || length >= kShortNameSize) return -1;
    for (std::size_t i = 0; i < length; ++i) {
        if (component[i] >= 0x80 || UpperAscii(component[i]) != component[i]) return -1;
    }
    for (std::size_t slot = 0; slot < kKnownShortNames; ++slot) {
        const char* text = listing.known->short_name[slot].text;
        if (text[0] != '\0' && std::strlen(text) == length && std::memcmp(text, component, length) == 0) {
            return static_cast<long>(listing.known->index[slot]);
        }
    }
    return -1;
}

// The entry whose short name the component is, without regard to case, or
// -1. first_other_case: the first in byte order of the entries whose host
// name the component is but for case, or -1.
long ShortNameHolder(const FolderListing& listing, const std::uint8_t* component, std::size_t length,
                     long first_other_case) {
    if (listing.short_names != nullptr) {
        for (std::size_t i = 0; i < listing.count; ++i) {
            const char* short_text = listing.short_names[i].text;
            if (short_text[0] != '\0' && SameIgnoringCase(Bytes(short_text), std::strlen(short_text), component, length)) {
                return static_cast<long>(i);
            }
        }
        return -1;
    }
    ShortName wanted;
    if (!ShortNameFromText(component, length, wanted)) return -1;  // no short name is spelt so
    if (listing.known != nullptr) {
        for (std::size_t slot = 0; slot < kKnownShortNames; ++slot) {
            if (std::strcmp(listing.known->short_name[slot].text, wanted.text) == 0) {
                return static_cast<long>(listing.known->index[slot]);
            }
        }
    }
    // An 8.3 name is held by the first in byte order of the entries that
    // have it; an alias is never spelt as one of those.
    if (first_other_case >= 0) return first_other_case;
    const long holder = AliasHolder(listing, wanted);
    if (holder >= 0) Remember(listing, static_cast<std::size_t>(holder), wanted);
    return holder;
}

}  // namespace

namespace {
bool DosNameOfText(const std::uint8_t* text, ShortName& dos_name);
}  // namespace

bool DosNameOf(const char* host_name, ShortName& dos_name) {
    const std::uint8_t* text = Bytes(host_name);
    // Most names are ASCII: their bytes are their characters, code page 437
    // bytes as they stand.
    std::size_t length = 0;
    while (text[length] != '\0' && text[length] < 0x80) ++length;
    if (text[length] == '\0') return ShortNameFromText(text, length, dos_name);
    return DosNameOfText(text, dos_name);
}

bool IsDosName(const char* host_name) {
    ShortName unused;
    return DosNameOf(host_name, unused);
}

namespace {

// DosNameOf for a name past ASCII: each character decoded.
bool DosNameOfText(const std::uint8_t* text, ShortName& dos_name) {
    const std::size_t length = std::strlen(reinterpret_cast<const char*>(text));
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

}  // namespace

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

ShortName ShortNameOf(const FolderListing& listing, std::size_t index) {
    if (listing.short_names != nullptr) return listing.short_names[index];
    if (const ShortName* known = KnownShortName(listing, index)) return *known;
    ShortName short_name;
    if (!OwnDosName(listing, index, short_name)) short_name = AliasOf(listing, index);
    Remember(listing, index, short_name);
    return short_name;
}

long FindDosComponent(const FolderListing& listing, const std::uint8_t* component, std::size_t length) {
    // A wildcard is in no DOS name: such a component was a name typed with
    // characters code page 437 lacks, and must not meet a host name that
    // has question marks of its own.
    if (std::memchr(component, '?', length) != nullptr || std::memchr(component, '*', length) != nullptr) {
        return -1;
    }
    if (const long known = KnownHolder(listing, component, length); known >= 0) return known;
    // The host names first: an exact one is the best match there is.
    long exact = -1;
    long first_other_case = -1;
    std::size_t other_cases = 0;
    const std::uint8_t first = length == 0 ? 0 : UpperAscii(component[0]);
    for (std::size_t i = 0; i < listing.count; ++i) {
        const char* name = listing.names[i];
        const auto name_first = static_cast<std::uint8_t>(name[0]);
        if ((name_first < 0x80 && first < 0x80 && UpperAscii(name_first) != first) ||
            !MayBeHostName(name, component, length)) {
            continue;
        }
        ShortText<> host;
        if (!Cp437FromHost(name, host) || !SameIgnoringCase(host.chars, host.length, component, length)) continue;
        if (std::memcmp(host.chars, component, length) == 0) {
            if (exact < 0 || std::strcmp(name, listing.names[exact]) < 0) exact = static_cast<long>(i);
        } else {
            if (first_other_case < 0 || std::strcmp(name, listing.names[first_other_case]) < 0) {
                first_other_case = static_cast<long>(i);
            }
            ++other_cases;
        }
    }
    if (exact >= 0) return exact;
    const long holder = ShortNameHolder(listing, component, length, first_other_case);
    if (holder >= 0) return holder;
    return other_cases == 1 ? first_other_case : -1;  // several: not told apart
}

ShortText<12> ShortNameText(const ShortName& short_name) {
    return TextFromBytes<12>(short_name.text, std::strlen(short_name.text));
}

bool Cp437FromHost(const char* host_text, ShortText<>& text) {
    return Cp437FromHostBytes(host_text, std::strlen(host_text), text);
}

bool Cp437FromHostBytes(const char* host_text, std::size_t length, ShortText<>& text) {
    const std::uint8_t* bytes = Bytes(host_text);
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

namespace {

// ".." on the command line, with folder where the host stands before it:
// the host goes up from where a link led, not back along it, so when a
// link was on the way the form starts again from C:\ at the folder the
// host reaches. False when the form can no longer follow the host.
[[gnu::noinline]] bool TakeDotDot(HostPath& folder, const HostFolderSource& source, PathText& dos_argument) {
    char physical[kHostPathCapacity];
    if (source.physical == nullptr || !source.physical(source.context, folder.text, physical, sizeof physical)) {
        AppendComponent(dos_argument, ShortText<>(".."));
        return false;
    }
    if (std::strcmp(physical, folder.text) == 0) {
        AppendComponent(dos_argument, ShortText<>(".."));
        Pop(folder);
        return true;
    }
    folder = Normalised(physical);
    Pop(folder);
    if (AbsoluteDosForm(folder.text, source, dos_argument)) return true;
    // Not to be named in DOS form: the host path as typed.
    dos_argument = PathText("C:\\");
    std::size_t at = 0, from = 0, n = 0;
    while (NextComponent(folder.text, at, from, n)) AppendTyped(dos_argument, folder.text + from, n);
    return false;
}

}  // namespace

ArgumentKind ClassifyArgument(const char* argument) {
    // An option group holds option letters only: with a dot, a slash, a
    // backslash or a colon after its lead it can only be a name.
    if ((argument[0] == '-' || argument[0] == '/') && std::strpbrk(argument + 1, "./\\:") == nullptr) {
        return ArgumentKind::OptionGroup;
    }
    if (std::strchr(argument, '/') != nullptr) return ArgumentKind::HostPath;
    return ArgumentKind::HostName;
}

ArgumentKind ClassifyArgument(const char* argument, const HostFolderSource& source) {
    const ArgumentKind kind = ClassifyArgument(argument);
    // "/tmp", "/root", "/customers" beside /customers.dbf: what names a host
    // entry, as it stands or with the extension the program assumes, is a
    // path; a lone "/" is still the option group that does nothing.
    if (kind != ArgumentKind::OptionGroup || argument[0] != '/' || argument[1] == '\0' || source.exists == nullptr) {
        return kind;
    }
    if (source.exists(source.context, argument)) return ArgumentKind::HostPath;
    char with_extension[kHostPathCapacity];
    const std::size_t length = std::strlen(argument);
    if (length + 5 > sizeof with_extension) return kind;
    for (const char* extension : {".dbf", ".DBF"}) {
        std::memcpy(with_extension, argument, length);
        std::memcpy(with_extension + length, extension, 5);
        if (source.exists(source.context, with_extension)) return ArgumentKind::HostPath;
    }
    return kind;
}

void DosFormOfArgument(const char* argument, const char* working_directory,
                       const HostFolderSource& source, PathText& dos_argument) {
    dos_argument.length = 0;
    if (ClassifyArgument(argument, source) == ArgumentKind::OptionGroup) {
        ShortText<> typed;
        Cp437FromHost(argument, typed);
        dos_argument = typed;
        return;
    }
    const bool absolute = argument[0] == '/';
    HostPath folder = (absolute || working_directory == nullptr) ? HostPath{} : Normalised(working_directory);
    if (absolute) Append(dos_argument, "C:\\");
    // While known, folder is where the host stands after the components so
    // far; once a component is missing the rest is only text. Without a
    // working directory a relative argument is only text from the start.
    bool known = absolute || working_directory != nullptr;

    const std::size_t length = std::strlen(argument);
    std::size_t last_start = length;  // the last component: after the last "/"
    while (last_start > 0 && argument[last_start - 1] != '/') --last_start;

    std::size_t pos = 0, start = 0, count = 0;
    while (NextComponent(argument, pos, start, count) && start < last_start) {
        const char* component = argument + start;
        if (!known) {
            AppendTyped(dos_argument, component, count);
        } else if (IsDot(component, count)) {
            AppendComponent(dos_argument, ShortText<>("."));
        } else if (IsDotDot(component, count)) {
            known = TakeDotDot(folder, source, dos_argument);
        } else if (ShortName own; OwnShortNameThere(folder, component, count, source, own)) {
            AppendComponent(dos_argument, ShortNameText(own));
            known = AppendComponent(folder, component, count);
        } else {
            FolderListing listing;
            long index = -1;
            const bool listed = ListingOf(folder, source, listing);
            if (listed) index = ExactEntry(listing, component, count);
            if (index >= 0) {
                AppendComponent(dos_argument, ShortNameText(ShortNameOf(listing, static_cast<std::size_t>(index))));
            } else {
                AppendTyped(dos_argument, component, count);
            }
            // Through a folder that cannot be listed the host still goes by
            // the name as typed, when it has the entry.
            known = AppendComponent(folder, component, count) &&
                    (index >= 0 || (!listed && ExistsUnlisted(folder, source)));
        }
    }

    if (last_start == length) {  // a trailing "/": the name is empty, as typed
        if (length > 0 && dos_argument.length > 0 && dos_argument.chars[dos_argument.length - 1] != '\\') {
            AppendChar(dos_argument, '\\');
        }
        return;
    }
    const char* name = argument + last_start;
    const std::size_t name_length = length - last_start;
    if (known && !IsDot(name, name_length) && !IsDotDot(name, name_length)) {
        if (OwnEntryFor(folder, name, name_length, source, dos_argument)) return;
        FolderListing listing;
        if (!ListingOf(folder, source, listing)) {
            UnlistedEntryFor(folder, name, name_length, source, dos_argument);
            return;
        }
        const long index = HostEntryFor(folder, listing, name, name_length, source);
        if (index >= 0) {
            const ShortText<12> short_name = ShortNameText(ShortNameOf(listing, static_cast<std::size_t>(index)));
            AppendComponent(dos_argument, short_name);
            bool has_dot = false;
            for (std::size_t i = 0; i < short_name.length; ++i) has_dot = has_dot || short_name.chars[i] == '.';
            if (!has_dot) AppendChar(dos_argument, '.');  // the name alone, no .DBF added
            return;
        }
    }
    AppendTyped(dos_argument, name, name_length);
}

namespace {

// Whether the path is its own normalised form as far as AbsoluteDosForm
// reads it: no "." or ".." among its components, and short enough that
// Normalised would keep every one.
bool NeedsNoNormalising(const char* path) {
    std::size_t pos = 0, start = 0, count = 0;
    while (NextComponent(path, pos, start, count)) {
        if (IsDot(path + start, count) || IsDotDot(path + start, count)) return false;
    }
    return pos + 1 < kHostPathCapacity;  // with a "/" in front, it still fits
}

// The same for a path that needs normalising, which is then made on the
// stack of a call of its own.
[[gnu::noinline]] bool AbsoluteDosFormNormalised(const char* path, const HostFolderSource& source,
                                                 PathText& dos_form) {
    return AbsoluteDosForm(Normalised(path).text, source, dos_form);
}

}  // namespace

bool DosWorkingDirectory(const char* working_directory, const HostFolderSource& source,
                         PathText& directory) {
    // Built in place, then without its "C:\". A working directory as the
    // host gives it is normalised already, and is read where it lies.
    const bool formed = NeedsNoNormalising(working_directory)
                            ? AbsoluteDosForm(working_directory, source, directory)
                            : AbsoluteDosFormNormalised(working_directory, source, directory);
    if (!formed) {
        directory.length = 0;
        return false;
    }
    std::memmove(directory.chars, directory.chars + 3, directory.length - 3u);
    directory.length = static_cast<std::uint16_t>(directory.length - 3);
    return true;
}
