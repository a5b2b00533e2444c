// The checks of a table against itself and its file: each finding made
// into its line, kept for the listing and copied to standard error.
#include "table/TableChecks.h"

#include <cstring>

#include "platform/dos/AsciiText.h"
#include "platform/dos/Console.h"
#include "platform/dos/Dos.h"
#include "screen/NumberText.h"
#include "table/DbfStructure.h"

FindingsState Findings;  // written only by CheckTable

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
// terminal).
void Add(const Line& line, bool loses_data) {
    if (Findings.kept_count < kFindingsKept) {
        Finding& finding = Findings.kept[Findings.kept_count++];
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
void AddFitting(const Line& line, const Line& shorter, bool loses_data) {
    Add(line.text.length <= kFindingChars ? line : shorter, loses_data);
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
        Add(Line{} << (ReadStatus.status == 0 ? "The file is empty" : "File ends inside the header"), true);
        return false;
    }
    if (ReadStatus.status >= 256) {
        Line line;
        line << "Not a dBASE III table (version ";
        Append(line.text, HexByte(FieldTable.header.version));
        line << "h)";
        Add(line, true);
        return false;
    }
    if (ReadStatus.ok) return true;
    // The file ends before the header length: inside a descriptor, or
    // behind the last one listed.
    if (ReadStatus.fields_read >= FieldTable.field_count) {
        Add(Line{} << "File ends inside the header", true);
    } else {
        Add(Line{} << (ReadStatus.status == 0 ? "File ends before field " : "File ends inside field ")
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
        if (header_length != FieldTable.header_wanted) {
            Add(Line{} << "Header length " << header_length << " should be " << FieldTable.header_wanted, true);
        }
        return;
    }
    const auto least = static_cast<std::uint16_t>(32 + sizes.first + 1 + sizes.backlink);
    if (header_length < least) {
        Add(Line{} << "Header length " << header_length << " (the least is " << least << ")", true);
    } else {
        Add(Line{} << "No field terminator (0Dh) in header", true);
    }
}

// The record length against the fields' lengths (the long-character
// reading included) and the deletion flag.
void CheckRecordLength(std::int16_t listed) {
    std::uint32_t sum = 1;
    for (std::int16_t i = 1; i <= listed; ++i) sum += FieldAt(i).length;
    const std::uint16_t record_length = RecordLength();
    if (record_length == sum) return;
    AddFitting(Line{} << "Record length " << record_length << ", fields add up to " << sum,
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
        AddFitting(Line{} << "File holds " << held << " of " << count << " records",
                   Line{} << "Only " << held << " of " << count << " records", true);
    } else if (size > records_end + 1) {
        AddFitting(Line{} << "File has " << size - records_end << " bytes after its records",
                   Line{} << size - records_end << " bytes after the records", true);
    }
}

bool IsMemoType(std::uint8_t type) { return type == 'M' || type == 'G' || type == 'P'; }

// The table's path with another extension (".DBT"): the name part's last
// dot and what follows it replaced, or the extension added.
bool WithExtension(const PathText& path, const char* extension, PathText& result) {
    std::size_t name_start = 0;
    for (std::size_t i = 0; i < path.length; ++i) {
        if (path.chars[i] == '\\' || path.chars[i] == ':') name_start = i + 1;
    }
    std::size_t stem_end = path.length;
    for (std::size_t i = name_start; i < path.length; ++i) {
        if (path.chars[i] == '.') stem_end = i;
    }
    if (stem_end + std::strlen(extension) > result.capacity) return false;
    result = SubText(path, 0, stem_end);
    Append(result, extension);
    return true;
}

// The memo file beside the table, where the version byte or a memo,
// general or picture field needs one: found as the table itself was.
void CheckMemoFile(std::int16_t listed) {
    const TableDialect dialect = DialectOfTable();
    bool needed = dialect.memo != MemoKind::kNone;
    for (std::int16_t i = 1; i <= listed && !needed; ++i) needed = IsMemoType(FieldAt(i).type);
    if (!needed) return;
    const char* extension = dialect.memo != MemoKind::kNone ? MemoExtension(dialect.memo) : ".DBT";
    PathText memo_path;
    if (!WithExtension(DisplayPath, extension, memo_path)) return;
    if (FindFile(memo_path) == 0) return;
    std::size_t name_start = 0;
    for (std::size_t i = 0; i < memo_path.length; ++i) {
        if (memo_path.chars[i] == '\\') name_start = i + 1;
    }
    Line line;
    line << "Memo file ";
    Append(line.text, TextFromBytes<>(memo_path.chars + name_start, memo_path.length - name_start));
    line << " not found";
    AddFitting(line, Line{} << "Its " << extension << " memo file is not found", true);
}

// ---- The names ---------------------------------------------------------------
// Every name printable up to its end, and no two alike (without regard to
// the case of ASCII letters). The names are put in a hash table of field
// numbers as they come, so that a table of 2046 fields costs 2046 looks.

bool Printable(std::uint8_t ch) { return ch >= 0x20 && ch != 0x7F; }

struct NameKey {
    std::uint8_t bytes[kMaxNameBytes];  // the name upper-cased, zeros after it
    std::uint8_t length;
};

NameKey KeyOf(const ShortText<kMaxNameBytes>& name) {
    NameKey key{};
    for (std::size_t k = 0; k < name.length; ++k) key.bytes[k] = UpperAscii(name.chars[k]);
    key.length = name.length;
    return key;
}

std::uint32_t HashOf(const NameKey& key) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (std::size_t k = 0; k < key.length; ++k) hash = (hash ^ key.bytes[k]) * 16777619u;
    return hash;
}

constexpr std::size_t kNameSlots = 4096;  // twice the most fields a table holds
std::int16_t name_slots[kNameSlots];      // field numbers; 0 for none (only CheckNames uses it)

void CheckNames(std::int16_t listed) {
    std::size_t slots = 16;
    while (slots < 2u * static_cast<std::size_t>(listed)) slots *= 2;
    std::memset(name_slots, 0, slots * sizeof name_slots[0]);
    for (std::int16_t i = 1; i <= listed; ++i) {
        const ShortText<kMaxNameBytes> name = FieldAt(i).name;
        bool printable = true;
        for (std::size_t k = 0; k < name.length; ++k) printable = printable && Printable(name.chars[k]);
        if (!printable) {
            Add(Line{} << "Name of field " << static_cast<std::uint64_t>(i) << " is not printable", true);
        }
        const NameKey key = KeyOf(name);
        for (std::size_t slot = HashOf(key) & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
            const std::int16_t other = name_slots[slot];
            if (other == 0) {
                name_slots[slot] = i;
                break;
            }
            const NameKey other_key = KeyOf(FieldAt(other).name);
            if (other_key.length == key.length && std::memcmp(other_key.bytes, key.bytes, key.length) == 0) {
                AddFitting(Line{} << "Fields " << static_cast<std::uint64_t>(other) << " and "
                                  << static_cast<std::uint64_t>(i) << " share the name " << name,
                           Line{} << "Fields " << static_cast<std::uint64_t>(other) << " and "
                                  << static_cast<std::uint64_t>(i) << " share a name",
                           false);
                break;
            }
        }
    }
}

}  // namespace

void CheckTable() {
    Findings = FindingsState{};
    if (!CheckRead()) return;
    const std::int16_t listed = FieldsListed();
    CheckHeaderLength();
    CheckRecordLength(listed);
    CheckRecords();
    CheckMemoFile(listed);
    CheckNames(listed);
}

bool TableWhole() { return !Findings.loses_data; }
