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

// The slot that holds text, or the free slot where it would go.
std::size_t SlotOf(const NameSet& set, const char* text) {
    std::size_t slot = HashOf(text) & (set.slot_count - 1);
    while (set.slots[slot] != kEmptySlot && std::strcmp(set.short_names[set.slots[slot]].text, text) != 0) {
        slot = (slot + 1) & (set.slot_count - 1);
    }
    return slot;
}

// ---- Byte order ------------------------------------------------------------------
// The names of a folder are put in byte order a few bytes at a time: each
// name's next few bytes as one number (a shorter rest padded with zeros,
// which come first, as the end of a name does) with the entry's index
// below them, the numbers sorted, and each run of names alike so far
// sorted again by their next bytes. Bytes that all the names of a run
// share (names of a folder mostly begin alike) are passed over first. The
// fewer the entries, the fewer bits their indexes take and the more bytes
// a number holds: 7 for up to 256 entries, 6 for up to 65,536, else 5.
struct KeyLayout {
    unsigned index_bits = 24;
    std::size_t key_bytes = 5;
};
static_assert(kMostFolderEntries == std::size_t{1} << 24, "an entry's index fits below its bytes");

KeyLayout LayoutFor(std::size_t count) {
    if (count <= std::size_t{1} << 8) return KeyLayout{8, 7};
    if (count <= std::size_t{1} << 16) return KeyLayout{16, 6};
    return KeyLayout{24, 5};
}

std::uint32_t IndexOf(std::uint64_t key, const KeyLayout& layout) {
    return static_cast<std::uint32_t>(key & ((std::uint64_t{1} << layout.index_bits) - 1));
}
std::uint64_t BytesOf(std::uint64_t key, const KeyLayout& layout) { return key >> layout.index_bits; }
// Whether the name goes on past the bytes in its key: the last is no padding.
bool GoesOn(std::uint64_t key, const KeyLayout& layout) { return (BytesOf(key, layout) & 0xFFu) != 0; }

// The entry's key at offset (at most the name's length).
std::uint64_t KeyAt(const char* name, std::size_t offset, std::uint32_t index, const KeyLayout& layout) {
    std::uint64_t bytes = 0;
    std::size_t i = 0;
    for (; i < layout.key_bytes && name[offset + i] != '\0'; ++i) {
        bytes = bytes << 8 | static_cast<std::uint8_t>(name[offset + i]);
    }
    bytes <<= 8 * (layout.key_bytes - i);
    return bytes << layout.index_bits | index;
}

// Sorts keys[0, count) by their bytes (the entries' indexes below them
// keep keys alike in their order).
void SortKeys(std::uint64_t* keys, std::size_t count) { std::sort(keys, keys + count); }

// Sorts keys[0, count) (at least two) by their names' bytes from offset
// on, which are theirs to read: the bytes they all share there first
// passed over.
void SortByBytes(const char* const* names, std::uint64_t* keys, std::size_t count, std::size_t offset,
                 const KeyLayout& layout) {
    const char* first = names[IndexOf(keys[0], layout)];
    std::size_t shared_end = offset + std::strlen(first + offset);
    for (std::size_t k = 1; k < count && shared_end > offset; ++k) {
        const char* name = names[IndexOf(keys[k], layout)];
        if (std::strncmp(name + offset, first + offset, shared_end - offset) == 0) continue;
        std::size_t i = offset;
        while (name[i] == first[i]) ++i;
        shared_end = i;
    }
    offset = shared_end;
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t index = IndexOf(keys[k], layout);
        keys[k] = KeyAt(names[index], offset, index, layout);
    }
    SortKeys(keys, count);
    for (std::size_t start = 0; start < count;) {
        std::size_t end = start + 1;
        while (end < count && BytesOf(keys[end], layout) == BytesOf(keys[start], layout)) ++end;
        if (end - start > 1 && GoesOn(keys[start], layout)) {
            SortByBytes(names, keys + start, end - start, offset + layout.key_bytes, layout);
        }
        start = end;
    }
}

// Indexes of names[0, count) in byte order of the names, into order
// (OrderWordsFor(count) words).
void PutInByteOrder(const char* const* names, std::size_t count, std::uint64_t* order) {
    const KeyLayout layout = LayoutFor(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    if (count > 1) SortByBytes(names, order, count, 0, layout);
    for (std::size_t k = 0; k < count; ++k) order[k] = IndexOf(order[k], layout);
}

// ---- Aliases ------------------------------------------------------------------
// An alias's parts, each held in a number, its first character in the
// lowest byte (numbers, so that the parts are made and compared in
// registers, not a byte at a time in memory).
struct AliasParts {
    std::uint64_t base = 0;
    std::uint32_t extension = 0;
    std::uint8_t base_length = 0;
    std::uint8_t extension_length = 0;
};
static_assert(kAliasBaseMost <= 8 && kExtensionMost <= 4);

// What a code page 437 character puts in an alias: itself upper-cased, or
// 0 for a character an alias leaves out (a dot, one DOS refuses).
struct AliasTable {
    std::uint8_t kept[256] = {};
    constexpr AliasTable() {
        for (int ch = 1; ch < 256; ++ch) {
            if (ch != '.' && !kRefused.refused[ch]) kept[ch] = UpperAscii(static_cast<std::uint8_t>(ch));
        }
    }
};
constexpr AliasTable kAliasChars;

// Up to most characters of text[begin..end) that a DOS name may hold,
// upper-cased, into out (the first in its lowest byte). A byte below 0x80
// is its own character (code page 437 has none below the blank, nor 0x7F,
// that a name may hold).
template <typename Chars>
std::uint8_t FilterInto(const std::uint8_t* text, std::size_t begin, std::size_t end, Chars& out,
                        std::size_t most) {
    std::size_t length = 0;
    std::size_t pos = begin;
    while (pos < end && length < most) {
        int ch = text[pos];
        if (ch < 0x80) {
            ++pos;
        } else {
            ch = NextCp437(text, end, pos);
            if (ch < 0) continue;
        }
        const std::uint8_t kept = kAliasChars.kept[ch];
        if (kept != 0) out |= static_cast<Chars>(Chars{kept} << (8 * length++));
    }
    return static_cast<std::uint8_t>(length);
}

// The name part is what comes before the last dot, leading dots skipped (a
// leading dot marks a hidden file, not an extension); the extension is what
// follows the last dot.
AliasParts AliasPartsOf(const char* host_name) {
    const std::uint8_t* text = Bytes(host_name);
    std::size_t start = 0;
    while (text[start] == '.') ++start;
    const std::size_t length = start + std::strlen(host_name + start);
    const char* dot = std::strrchr(host_name + start, '.');
    const std::size_t last_dot = dot == nullptr ? length : static_cast<std::size_t>(dot - host_name);
    AliasParts parts;
    parts.base_length = FilterInto(text, start, last_dot, parts.base, kAliasBaseMost);
    if (last_dot < length) parts.extension_length = FilterInto(text, last_dot + 1, length, parts.extension, kExtensionMost);
    return parts;
}

// number: 1 to 9,999,999. Inlined where it is called: out of line, GCC does
// not see that more digits keep fewer base characters, and warns of an
// overflow that cannot happen.
[[gnu::always_inline]] inline void BuildAlias(const AliasParts& parts, std::uint32_t number, ShortName& alias) {
    char digits[kNameMost - 1];  // the number's digits, at the end
    std::size_t digit_count = 0;
    do {
        digits[sizeof digits - ++digit_count] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0 && digit_count < sizeof digits);
    const std::size_t keep = std::min({std::size_t{parts.base_length}, kAliasBaseMost, kNameMost - 1 - digit_count});
    std::size_t at = 0;
    for (; at < keep; ++at) alias.text[at] = static_cast<char>(parts.base >> (8 * at));
    alias.text[at++] = '~';
    std::memcpy(alias.text + at, digits + sizeof digits - digit_count, digit_count);
    at += digit_count;
    if (parts.extension_length > 0) {
        alias.text[at++] = '.';
        for (std::size_t i = 0; i < parts.extension_length && i < kExtensionMost; ++i) {
            alias.text[at++] = static_cast<char>(parts.extension >> (8 * i));
        }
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
    return a.base == b.base && a.extension == b.extension && a.base_length == b.base_length &&
           a.extension_length == b.extension_length;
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

// The component as typed, in code page 437, whole (its bytes converted
// where they lie: no copy of it is made). One longer than a host name may
// be names nothing; cut to 255 it could name the entry of its first 255
// characters, and its report would not be what was typed.
void AppendTyped(PathText& dos_form, const char* component, std::size_t count) {
    if (dos_form.length > 0 && dos_form.chars[dos_form.length - 1] != '\\') AppendChar(dos_form, '\\');
    const std::uint8_t* bytes = Bytes(component);
    for (std::size_t pos = 0; pos < count && dos_form.length < dos_form.capacity;) {
        const int ch = NextCp437(bytes, count, pos);
        AppendChar(dos_form, ch < 0 ? static_cast<std::uint8_t>('?') : static_cast<std::uint8_t>(ch));
    }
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
        AppendComponent(dos_form, ShownNameOf(listing, static_cast<std::size_t>(index)));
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

// In a folder too big to be listed whole, a name that code page 437 cannot
// hold, which a DOS path can then reach only by its alias: the entries it
// may name, read from the host again, which are those its alias (by any
// number) may name (MayBeNamedBy). They hold it and every entry that is it
// but for case, with or without the .dbf the program assumes (their
// aliases all begin as its does), and they give each the alias the whole
// folder gives it. False for any other name, and when they do not fit.
[[gnu::noinline]] bool ListedPastCodePage(const HostPath& folder, const char* name, std::size_t count,
                                          const HostFolderSource& source, FolderListing& listing) {
    ShortText<> text;
    char whole[kLookupMost + 1];
    if (source.list_named == nullptr || count >= sizeof whole || Cp437FromHostBytes(name, count, text)) return false;
    std::memcpy(whole, name, count);
    whole[count] = '\0';
    ShortName alias;
    BuildAlias(AliasPartsOf(whole), 1, alias);
    listing = FolderListing{};
    return source.list_named(source.context, folder.text, Bytes(alias.text), std::strlen(alias.text), listing);
}

// The listing's entry as the last component: by the name a path shows for
// it, a "." behind a name without extension so that the program adds
// none. A name the program would read as an extension alone (".dbf") goes
// by its short name.
void AppendLastEntry(const FolderListing& listing, std::size_t index, PathText& dos_form) {
    ShortText<> shown = ShownNameOf(listing, index);
    if (shown.chars[0] == '.') shown = ShortNameText(GivenShortNames(listing)[index]);
    AppendComponent(dos_form, shown);
    bool has_dot = false;
    for (std::size_t i = 0; i < shown.length; ++i) has_dot = has_dot || shown.chars[i] == '.';
    if (!has_dot) AppendChar(dos_form, '.');  // the name alone, no .DBF added
}

// The last component in a folder that cannot be listed: only names the host
// has exactly, by the same rules as HostEntryFor without the other cases;
// the host's name as typed, else the name as typed. In a folder too big to
// be listed, a name code page 437 cannot hold is found by HostEntryFor's
// rules among the entries it may name, and goes by its alias.
[[gnu::noinline]] void UnlistedEntryFor(const HostPath& folder, const char* name, std::size_t count,
                      const HostFolderSource& source, PathText& dos_form) {
    if (FolderListing named; ListedPastCodePage(folder, name, count, source, named)) {
        const long index = HostEntryFor(folder, named, name, count, source);
        if (index >= 0) {
            AppendLastEntry(named, static_cast<std::size_t>(index), dos_form);
            return;
        }
    }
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

// ---- Finding an entry by a DOS component --------------------------------------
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

// The length of the base of a component spelt as an alias (base, "~", a
// number without leading zero, then an extension or nothing), or -1.
long AliasBaseLength(const std::uint8_t* component, std::size_t length) {
    std::size_t name_end = 0;
    while (name_end < length && component[name_end] != '.') ++name_end;
    std::size_t tilde = name_end;
    while (tilde > 0 && component[tilde - 1] != '~') --tilde;
    if (tilde == 0 || tilde == name_end || component[tilde] == '0') return -1;
    for (std::size_t i = tilde; i < name_end; ++i) {
        if (component[i] < '0' || component[i] > '9') return -1;
    }
    return static_cast<long>(tilde - 1);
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

}  // namespace

namespace {
bool DosNameOfText(const std::uint8_t* text, ShortName& dos_name);
}  // namespace

bool DosNameOf(const char* host_name, ShortName& dos_name) {
    const std::uint8_t* text = Bytes(host_name);
    // Most names are ASCII: their bytes are their characters, code page 437
    // bytes as they stand.
    std::size_t length = 0;
    while (text[length] != '\0' && text[length] < 0x80) {
        if (++length == kShortNameSize) return false;  // more characters than an 8.3 name has
    }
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
                      const ShortNameScratch& scratch) {
    PutInByteOrder(names, count, scratch.order);
    const std::uint64_t* const order = scratch.order;
    NameSet taken{scratch.slots, HashSlotsFor(count), short_names};
    std::fill(taken.slots, taken.slots + taken.slot_count, kEmptySlot);
    for (std::size_t i = 0; i < count; ++i) short_names[i].text[0] = '\0';
    // The valid 8.3 names first, so that no alias takes one.
    for (std::size_t k = 0; k < count; ++k) {
        ShortName own;
        if (!DosNameOf(names[order[k]], own)) continue;
        const std::size_t slot = SlotOf(taken, own.text);
        if (taken.slots[slot] != kEmptySlot) continue;  // an entry before it in byte order holds it
        short_names[order[k]] = own;
        taken.slots[slot] = static_cast<std::uint32_t>(order[k]);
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
        std::size_t slot = 0;
        for (; number <= 9999999u; ++number) {
            BuildAlias(parts, number, alias);
            slot = SlotOf(taken, alias.text);
            if (taken.slots[slot] == kEmptySlot) break;
        }
        last_number = number;
        taken.slots[slot] = static_cast<std::uint32_t>(order[k]);
    }
}

long FindDosComponent(const FolderListing& listing, const std::uint8_t* component, std::size_t length) {
    // A wildcard is in no DOS name: such a component was a name typed with
    // characters code page 437 lacks, and must not meet a host name that
    // has question marks of its own.
    if (std::memchr(component, '?', length) != nullptr || std::memchr(component, '*', length) != nullptr) {
        return -1;
    }
    // An exact host name is the best match there is, then a short name
    // (the short names are upper case, so no two are alike in any case),
    // then the one host name that is the component but for case.
    long exact = -1;
    long holder = -1;
    long first_other_case = -1;
    std::size_t other_cases = 0;
    ShortName wanted;
    const bool may_be_short = ShortNameFromText(component, length, wanted);
    const ShortName* short_names = may_be_short ? listing.short_names : nullptr;
    const std::uint8_t first = length == 0 ? 0 : UpperAscii(component[0]);
    for (std::size_t i = 0; i < listing.count; ++i) {
        // wanted is length characters and its NUL (fewer than a short name holds).
        if (short_names != nullptr && holder < 0 && std::memcmp(short_names[i].text, wanted.text, length + 1) == 0) {
            holder = static_cast<long>(i);
        }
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
    if (may_be_short && short_names == nullptr) {
        // The short names are not worked out yet, and the names tell without
        // them: the entries that are the component but for case are those
        // whose own 8.3 name it is, and the first of them in byte order holds
        // it (8.3 names are given before any alias). When none is, only an
        // alias can hold it, and every alias has a "~" and a number.
        if (other_cases > 0) return first_other_case;
        if (AliasBaseLength(component, length) < 0) return -1;
        short_names = GivenShortNames(listing);
        for (std::size_t i = 0; i < listing.count; ++i) {
            if (std::memcmp(short_names[i].text, wanted.text, length + 1) == 0) return static_cast<long>(i);
        }
        return -1;
    }
    if (holder >= 0) return holder;
    return other_cases == 1 ? first_other_case : -1;  // several: not told apart
}

namespace {

// Whether the host name is text (code page 437, length bytes) but for case.
bool SpeltAs(const char* name, const std::uint8_t* text, std::size_t length) {
    ShortText<> spelt;
    return Cp437FromHost(name, spelt) && SameIgnoringCase(spelt.chars, spelt.length, text, length);
}

// Base characters that the aliases of a folder of count entries keep at
// the least: 7 less the digits of the highest number.
std::size_t LeastKeptBase(std::size_t count) {
    std::size_t digits = 1;
    for (std::size_t n = count; n >= 10; n /= 10) ++digits;
    return digits >= 7 ? 0 : 7 - digits;
}

// Whether the alias base of name may begin with key (upper-cased
// characters): false only when it certainly does not. Bytes past ASCII,
// and dots (the base may end there), are taken to may.
bool MayStartAliasBase(const char* name, const std::uint8_t* key, std::size_t key_length) {
    const std::uint8_t* at = Bytes(name);
    while (*at == '.') ++at;
    for (std::size_t matched = 0; matched < key_length; ++at) {
        const std::uint8_t ch = *at;
        if (ch == '\0') return false;  // the base ends before the key does
        if (ch >= 0x80 || ch == '.') return true;
        if (kRefused.refused[ch]) continue;
        if (UpperAscii(ch) != UpperAscii(key[matched])) return false;
        ++matched;
    }
    return true;
}

}  // namespace

bool MayBeNamedBy(const char* host_name, const std::uint8_t* component, std::size_t length,
                  std::size_t folder_count) {
    const bool dot_alone = length > 1 && component[length - 1] == '.' && component[length - 2] != '.';
    if (SpeltAs(host_name, component, length) || (dot_alone && SpeltAs(host_name, component, length - 1))) {
        return true;
    }
    const long base_length = AliasBaseLength(component, length);
    if (base_length < 0) return false;
    const std::size_t key_length = std::min(static_cast<std::size_t>(base_length), LeastKeptBase(folder_count));
    return MayStartAliasBase(host_name, component, key_length);
}

const ShortName* GivenShortNames(const FolderListing& listing) {
    return listing.short_names != nullptr ? listing.short_names : listing.work_out(listing.context);
}

long EntryOfComponent(const FolderListing& listing, const std::uint8_t* component, std::size_t length) {
    LastLookup* const last = listing.last;
    if (last != nullptr && last->length == length && length > 0 && std::memcmp(last->component, component, length) == 0) {
        return last->found;
    }
    long found = -1;
    if (length > 1 && component[length - 1] == '.' && component[length - 2] != '.') {
        found = FindDosComponent(listing, component, length - 1);
    }
    if (found < 0) found = FindDosComponent(listing, component, length);
    if (last != nullptr && length <= kLookupMost) {
        std::memcpy(last->component, component, length);
        last->length = length;
        last->found = found;
    }
    return found;
}

ShortText<> ShownNameOf(const FolderListing& listing, std::size_t index) {
    ShortText<> shown;
    if (Cp437FromHost(listing.names[index], shown)) {
        // Control codes, which DOS refuses in a name, and what a DOS path
        // reads as a separator or a drive cannot stand in one.
        bool fits = shown.length > 0;
        for (std::size_t i = 0; i < shown.length; ++i) {
            const std::uint8_t ch = shown.chars[i];
            fits = fits && ch >= 0x20 && ch != 0x7F && ch != '\\' && ch != ':';
            shown.chars[i] = UpperAscii(ch);
        }
        if (fits && EntryOfComponent(listing, shown.chars, shown.length) == static_cast<long>(index)) return shown;
    }
    return ShortNameText(GivenShortNames(listing)[index]);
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
    // The program's own letters, I and C in either case, are its options
    // whatever the host has: "/i" beside a folder /i, "/c" beside /c.dbf.
    if (std::strspn(argument + 1, "iIcC") == std::strlen(argument + 1)) return kind;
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
            if (listed || ListedPastCodePage(folder, component, count, source, listing)) {
                index = ExactEntry(listing, component, count);
            }
            if (index >= 0) {
                AppendComponent(dos_argument, ShownNameOf(listing, static_cast<std::size_t>(index)));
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
            AppendLastEntry(listing, static_cast<std::size_t>(index), dos_argument);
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
