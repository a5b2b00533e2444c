// The checks of a table against itself and its file: each finding made
// into its line, kept for the listing and copied to standard error.
#include "table/TableChecks.h"

#include <cstring>
#include <iterator>

#include "platform/dos/Console.h"
#include "platform/dos/Dos.h"
#include "screen/NumberText.h"
#include "table/DbfStructure.h"

constinit FindingsState Findings{};  // written only by CheckTable

namespace {

// The decimal text of a size or a count of any width.
ShortText<20> Decimal(std::uint64_t value) {
    std::uint8_t chars[20];
    std::size_t first = sizeof chars;
    do {
        chars[--first] = static_cast<std::uint8_t>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return TextFromBytes<20>(chars + first, sizeof chars - first);
}

// A finding's line made from its parts: texts, and numbers between them.
struct Line {
    ShortText<> text;
    Line& operator<<(const char* part) {
        Append(text, part);
        return *this;
    }
    Line& operator<<(std::uint64_t number) {
        Append(text, Decimal(number));
        return *this;
    }
    Line& operator<<(const ShortText<kMaxNameBytes>& name) {
        Append(text, name);
        return *this;
    }
};

// The finding, kept while there is room, and to standard error behind the
// table's path (where the console has a copy: standard output is not a
// terminal). Only for a table that is not whole: kept out of the code and
// the stack every listing goes through.
[[gnu::noinline, gnu::cold]] void Add(const char* code, const Line& line, bool loses_data) {
    if (Findings.kept_count < kFindingsKept) {
        Finding& finding = Findings.kept[Findings.kept_count++];
        finding.code = code;
        finding.text = line.text;
        finding.loses_data = loses_data;
    }
    ++Findings.total;
    Findings.loses_data = Findings.loses_data || loses_data;

    LongText<kPathMost + 300> copy;
    Append(copy, DisplayPath);
    Append(copy, ": ");
    Append(copy, line.text);
    CopyMessageLine(copy.chars, copy.length);
}

// The first form of a line that fits the field column.
[[gnu::noinline, gnu::cold]] void AddFitting(const char* code, const Line& line, const Line& shorter,
                                             bool loses_data) {
    Add(code, line.text.length <= kFindingChars ? line : shorter, loses_data);
}

// Where the descriptors lie behind the 32-byte header, as the reader takes
// them: the offset of the first, the bytes of one, and those after the
// terminator.
struct Sizes {
    std::uint16_t first;
    std::uint16_t stride;
    std::uint16_t backlink;
};

Sizes SizesOfTable() {
    switch (FieldTable.layout) {
        case DescriptorLayout::kBytes32Backlink: return {0, 32, 263};
        case DescriptorLayout::kBytes48: return {36, 48, 0};
        case DescriptorLayout::kBytes32: break;
    }
    return {0, 32, 0};
}

ShortText<> HexByte(std::uint8_t value) {
    const char* digits = "0123456789ABCDEF";
    ShortText<> text;
    AppendChar(text, static_cast<std::uint8_t>(digits[value >> 4]));
    AppendChar(text, static_cast<std::uint8_t>(digits[value & 0x0F]));
    return text;
}

// How far the file could be read: false when the rest is not worth
// checking (nothing after the header, or a dialect not read).
bool CheckRead() {
    if (!ReadStatus.header_whole) {
        Add(ReadStatus.status == 0 ? "empty" : "header_cut",
            Line{} << (ReadStatus.status == 0 ? "The file is empty" : "File ends inside the header"), true);
        return false;
    }
    if (ReadStatus.status >= 256) {
        Line line;
        line << "Not a dBASE III table (version ";
        Append(line.text, HexByte(FieldTable.header.version));
        line << "h)";
        Add("version", line, true);
        return false;
    }
    if (ReadStatus.ok) return true;
    // The file ends before the header length: inside a descriptor, or
    // behind the last one listed.
    if (ReadStatus.fields_read >= FieldTable.field_count) {
        Add("header_cut", Line{} << "File ends inside the header", true);
    } else {
        Add("descriptors_cut", Line{} << (ReadStatus.status == 0 ? "File ends before field " : "File ends inside field ")
                   << static_cast<std::uint64_t>(ReadStatus.fields_read + 1),
            true);
    }
    return false;
}

// The header length against the descriptors: their terminator, and where
// it says the records start.
void CheckHeaderLength() {
    const Sizes sizes = SizesOfTable();
    const std::uint16_t header_length = HeaderLength();
    if (FieldTable.terminator_found) {
        // FoxPro 2 and FoxBASE tables may keep Visual FoxPro's 263 bytes
        // after the terminator as well (python3-dbf writes them so), and
        // some writers put one zero byte after the terminator.
        const std::uint8_t version = FieldTable.header.version;
        const bool foxpro = version == 0xF5 || version == 0xFB;
        const std::uint16_t wanted = FieldTable.header_wanted;
        const auto* tail = reinterpret_cast<const std::uint8_t*>(&FieldTable.fields[1]);
        const bool zero_after = header_length == wanted + 1 && tail[wanted - 32] == 0;
        if (header_length != wanted && !zero_after && !(foxpro && header_length == wanted + 263)) {
            Add("header_length", Line{} << "Header length " << header_length << " should be " << FieldTable.header_wanted, true);
        }
        return;
    }
    const auto least = static_cast<std::uint16_t>(32 + sizes.first + 1 + sizes.backlink);
    const std::uint32_t tail = header_length - 32u - sizes.first;  // the descriptors' bytes
    if (header_length < least) {
        Add("header_length", Line{} << "Header length " << header_length << " (the least is " << least << ")", true);
    } else if ((tail - 1 - sizes.backlink) % sizes.stride != 0 && tail / sizes.stride < kMaxFields) {
        // No room for whole descriptors and a terminator: the header
        // length cuts a descriptor.
        AddFitting("header_length", Line{} << "Header length " << header_length << " ends inside field "
                          << static_cast<std::uint64_t>(tail / sizes.stride + 1),
                   Line{} << "No field terminator (0Dh) in header", true);
    } else {
        Add("terminator", Line{} << "No field terminator (0Dh) in header", true);
    }
}

// The record length against the fields' lengths (the long-character
// reading included) and the deletion flag.
void CheckRecordLength() {
    const std::uint16_t record_length = RecordLength();
    const std::uint32_t sum = FieldTable.record_length_wanted;
    if (record_length == sum) return;
    AddFitting("record_length", Line{} << "Record length " << record_length << ", fields add up to " << sum,
               Line{} << "Record length " << record_length << ", fields " << sum, true);
}

// The records the header counts against the file's size: the header, the
// records, and perhaps the end-of-file byte (1Ah), which is not looked at
// (that would be another read).
void CheckRecords() {
    const std::uint64_t size = FileSize(TableFile);
    if (TakeIoStatus() != 0) return;  // the host cannot tell: nothing to check against
    const std::uint64_t header_length = HeaderLength();
    const std::uint64_t record_length = RecordLength();
    const std::uint64_t count = RecordCount();
    const std::uint64_t records_end = header_length + count * record_length;
    if (size < records_end) {
        const std::uint64_t held = size > header_length && record_length > 0 ? (size - header_length) / record_length : 0;
        AddFitting("records_missing", Line{} << "File holds " << held << " of " << count << " records",
                   Line{} << "Only " << held << " of " << count << " records", true);
    } else if (size > records_end + 1) {
        AddFitting("bytes_after_records", Line{} << "File has " << size - records_end << " bytes after its records",
                   Line{} << size - records_end << " bytes after the records", true);
    }
}

// The memo file beside the table, where the version byte or a memo,
// general or picture field needs one: found as the table itself was.
void CheckMemoFile() {
    const TableDialect dialect = DialectOfTable();
    if (dialect.memo == MemoKind::kNone && !FieldTable.memo_fields) return;
    const char* extension = dialect.memo != MemoKind::kNone ? MemoExtension(dialect.memo) : ".DBT";
    PathText memo_path;
    if (!PathWithExtension(DisplayPath, extension, memo_path)) return;
    if (FindFile(memo_path) == 0) return;
    std::size_t name_start = 0;
    for (std::size_t i = 0; i < memo_path.length; ++i) {
        if (memo_path.chars[i] == '\\') name_start = i + 1;
    }
    Line line;
    line << "Memo file ";
    Append(line.text, TextFromBytes<>(memo_path.chars + name_start, memo_path.length - name_start));
    line << " not found";
    AddFitting("memo_missing", line, Line{} << "Its " << extension << " memo file is not found", true);
}

// ---- The names ---------------------------------------------------------------
// Every name printable up to its end, and no two alike (without regard to
// the case of ASCII letters). Each name is taken as four words of eight
// bytes, zeros after its end, its control bytes found eight at a time, and
// put in a hash table as it comes, by a hash that folds the case of every
// byte; only names whose hashes meet are compared byte by byte. A table
// of 2046 fields costs about 2046 looks.

constexpr std::uint64_t kEachByte = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kCaseBits = 0x2020202020202020ull;

struct NameWords {
    std::uint64_t words[kMaxNameBytes / 8];  // the name's bytes, zeros after it
    bool printable;                          // no control byte (below 20h, or 7Fh) in it
};

// The bytes of a word that are below 80h and between first and last, each
// marked by its top bit.
std::uint64_t AsciiBetween(std::uint64_t word, std::uint8_t first, std::uint8_t last) {
    const std::uint64_t low7 = word & ~kHighBits;
    const std::uint64_t from_first = low7 + kEachByte * (0x80 - first);
    const std::uint64_t past_last = low7 + kEachByte * (0x7F - last);
    return from_first & ~past_last & ~word & kHighBits;
}

// Whether a word holds a zero byte.
bool HasZeroByte(std::uint64_t word) { return ((word - kEachByte) & ~word & kHighBits) != 0; }

// Whether a name's word (zeros after the name) holds the byte 1Fh or 7Fh.
bool Holds1FhOr7Fh(std::uint64_t word) {
    return HasZeroByte(word ^ (kEachByte * 0x1F)) || HasZeroByte(word ^ (kEachByte * 0x7F));
}

NameWords WordsOf(const std::uint8_t* name, std::size_t length) {
    NameWords name_words{};
    std::memcpy(name_words.words, name, length);
    bool control = false;
    for (std::size_t k = 0; k < length; ++k) control = control || name[k] < 0x20 || name[k] == 0x7F;
    name_words.printable = !control;
    return name_words;
}

// The bytes of a word below 1Fh, each marked by its top bit: the lowest
// one marked is the first (a borrow only comes from a byte below it).
std::uint64_t BelowNameByte(std::uint64_t word) { return (word - kEachByte * 0x1F) & ~word & kHighBits; }

// The bytes of a word before its first marked one (all when none is).
std::uint64_t BeforeMark(std::uint64_t marks) { return marks == 0 ? ~0ull : ((marks & (0 - marks)) >> 7) - 1; }

// The same for the name of a 32-byte descriptor, read as the reader takes
// it (its first byte whatever it is, then up to the first byte below 1Fh,
// eleven at most), straight from the descriptor's bytes as two words: bytes
// 0 to 7 and bytes 8 to 10.
[[gnu::always_inline]] inline NameWords WordsOfDescriptor(const FieldDescriptor& field) {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, field.name, 8);
    std::memcpy(&high, field.name + 3, 8);
    high >>= 40;
    const std::uint64_t low_marks = BelowNameByte(low | 0xFF);  // byte 0 never ends it
    const std::uint64_t high_valid = low_marks != 0 ? 0 : BeforeMark(BelowNameByte(high) & 0x808080) & 0xFFFFFF;
    NameWords name_words{};
    name_words.words[0] = low & BeforeMark(low_marks);
    name_words.words[1] = high & high_valid;
    // Past its first byte a name holds no byte below 1Fh: only that byte,
    // 1Fh and 7Fh can be control bytes.
    name_words.printable = (low & 0xFF) >= 0x20 && !Holds1FhOr7Fh(name_words.words[0]) &&
                           !Holds1FhOr7Fh(name_words.words[1]);
    return name_words;
}

// A dBASE 7 name, up to 32 bytes.
[[gnu::noinline]] NameWords WordsOfLongName(std::int16_t i) {
    const ShortText<kMaxNameBytes> name = FieldAt(i).name;
    return WordsOf(name.chars, name.length);
}

[[gnu::always_inline]] inline NameWords WordsOfField(std::int16_t i) {
    if (FieldTable.layout == DescriptorLayout::kBytes48) [[unlikely]] {
        return WordsOfLongName(i);
    }
    return WordsOfDescriptor(FieldTable.fields[i]);
}

// The name's words with the case bit of every byte cleared, folded into one
// and mixed (MurmurHash3's finisher): names that differ only in their last
// characters spread over the whole table.
std::uint64_t FoldedHash(const NameWords& name) {
    const std::uint64_t* w = name.words;
    std::uint64_t hash = (w[0] & ~kCaseBits) ^ (w[1] & ~kCaseBits) * 0x9E3779B97F4A7C15ull ^
                         (w[2] & ~kCaseBits) * 0xC2B2AE3D27D4EB4Full ^ (w[3] & ~kCaseBits) * 0x165667B19E3779F9ull;
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    return hash;
}

// A word's lower-case ASCII letters upper-cased.
std::uint64_t UpperWord(std::uint64_t word) { return word ^ (AsciiBetween(word, 'a', 'z') >> 2); }

bool SameName(const NameWords& a, const NameWords& b) {
    for (std::size_t w = 0; w < std::size(a.words); ++w) {
        if (UpperWord(a.words[w]) != UpperWord(b.words[w])) return false;
    }
    return true;
}

// A slot of the hash table: the field number in the low bits, the rest of
// the slot's bits from the name's hash, so that most names that merely
// share a slot are told apart without being read again.
constexpr unsigned kFieldBits = 11;
static_assert(kMaxFields < (1 << kFieldBits));
constexpr std::uint16_t kFieldMask = (1u << kFieldBits) - 1;
constexpr unsigned kTagBits = 16 - kFieldBits;

constexpr std::size_t kNameSlots = 4096;     // twice the most fields a table holds
std::uint16_t large_name_slots[kNameSlots];  // only CheckNames uses it

[[gnu::cold, gnu::noinline]] void AddNotPrintable(std::int16_t i) {
    Add("name_not_printable", Line{} << "Name of field " << static_cast<std::uint64_t>(i) << " is not printable", true);
}

// The name of field i met the name of an earlier field in the hash table:
// a finding when they are the same name.
[[gnu::noinline]] bool SameNames(std::int16_t other, std::int16_t i) {
    if (!SameName(WordsOfField(other), WordsOfField(i))) return false;
    AddFitting("name_twice", Line{} << "Fields " << static_cast<std::uint64_t>(other) << " and " << static_cast<std::uint64_t>(i)
                      << " both named " << FieldAt(i).name,
               Line{} << "Fields " << static_cast<std::uint64_t>(other) << " and " << static_cast<std::uint64_t>(i)
                      << " share a name",
               false);
    return true;
}

void CheckNames(std::int16_t listed) {
    // A table of up to 256 fields looks its names up in a table on the stack.
    std::uint16_t small_slots[512];
    unsigned slot_bits = 4;
    while ((1u << slot_bits) < 2u * static_cast<unsigned>(listed)) ++slot_bits;
    const std::size_t slots = std::size_t{1} << slot_bits;
    std::uint16_t* const name_slots = slots <= std::size(small_slots) ? small_slots : large_name_slots;
    std::memset(name_slots, 0, slots * sizeof name_slots[0]);
    for (std::int16_t i = 1; i <= listed; ++i) {
        const NameWords name = WordsOfField(i);
        if (!name.printable) AddNotPrintable(i);
        const std::uint64_t hash = FoldedHash(name);
        const auto tag = static_cast<std::uint16_t>((hash >> (64 - kTagBits)) << kFieldBits);
        for (std::size_t slot = hash & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
            const std::uint16_t held = name_slots[slot];
            if (held == 0) {
                name_slots[slot] = static_cast<std::uint16_t>(tag | static_cast<std::uint16_t>(i));
                break;
            }
            if ((held & ~kFieldMask) == tag && SameNames(static_cast<std::int16_t>(held & kFieldMask), i)) break;
        }
    }
}

}  // namespace

void CheckTable() {
    Findings = FindingsState{};
    if (!CheckRead()) return;
    const std::int16_t listed = FieldsListed();
    CheckHeaderLength();
    // Where no terminator ends the descriptors, neither the fields nor the
    // records' place are known: nothing to check them against.
    if (FieldTable.terminator_found) {
        CheckRecordLength();
        CheckRecords();
    }
    CheckMemoFile();
    CheckNames(listed);
}

bool TableWhole() { return !Findings.loses_data; }
