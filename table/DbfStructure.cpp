// The .DBF structure reader: opens the table, reads its header and field
// descriptors into the FieldTable, and gives the listing the field names.
#include "table/DbfStructure.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "platform/dos/AsciiText.h"
#include "table/IoErrorReport.h"
#include "table/TableCodePage.h"

FieldTableState FieldTable;  // written only by ReadStructure and ForgetTableRead
constinit DosFile TableFile;     // written only by OpenTable (closed by its callers)
// The name the table file was assigned: the same text, so that no other
// page holds a copy of it.
constinit PathText& DisplayPath = TableFile.name;
ReadStatusState ReadStatus;  // written only by OpenTable, ReadStructure and ForgetTableRead

namespace {

constexpr std::uint16_t kBlockBytes = 32;  // the header and every 32-byte descriptor
constexpr std::uint8_t kLowestNameByte = 0x1F;  // a name goes on while its bytes are 1Fh or more

std::uint16_t Word(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// One 32-byte block into place: the count read becomes the status, the I/O
// status goes to the report (which ends the run on an error).
bool ReadBlockInto(void* block) {
    ReadStatus.status = ReadBlock(TableFile, block, kBlockBytes);
    ReportIoError(TakeIoStatus());
    ReadStatus.ok = ReadStatus.status == kBlockBytes;
    return ReadStatus.ok;
}

// Whether all eleven name bytes of a descriptor, the name's and any after
// it, are below 80h: eight at a time, twice, the two reads overlapping.
bool NameBytesBelow80h(const FieldDescriptor& field) {
    static_assert(sizeof field.name == 11);
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::memcpy(&first, field.name, 8);
    std::memcpy(&last, field.name + 3, 8);
    return ((first | last) & 0x8080808080808080ull) == 0;
}

// The bytes of eight, low byte first, that are below 1Fh, each marked by its
// top bit: a byte below 1Fh (so below 80h) is one whose subtraction of 1Fh
// borrows while its own top bit is clear. A borrow comes into a byte only
// from a lower one below 1Fh, so the lowest byte marked is the first one
// below 1Fh; those above it may be marked wrongly.
std::uint64_t BytesBelowNameByte(std::uint64_t bytes) {
    constexpr std::uint64_t kEach = 0x0101010101010101ull;
    return (bytes - kEach * kLowestNameByte) & ~bytes & (kEach * 0x80);
}

// A name's length: its first byte whatever it is, then the bytes up to the
// first one below 1Fh, eleven at most. Bytes 1 to 8 are looked at as one
// word, then bytes 3 to 10.
std::size_t NameLength(const std::uint8_t* name) {
    static_assert(std::endian::native == std::endian::little, "the first byte of a word is its low one");
    std::uint64_t front = 0;
    std::uint64_t back = 0;
    std::memcpy(&front, name + 1, 8);
    std::memcpy(&back, name + 3, 8);
    if (const std::uint64_t below = BytesBelowNameByte(front); below != 0) {
        return 1 + static_cast<std::size_t>(std::countr_zero(below)) / 8;
    }
    if (const std::uint64_t below = BytesBelowNameByte(back); below != 0) {
        return 3 + static_cast<std::size_t>(std::countr_zero(below)) / 8;
    }
    return 11;
}

// True when a name read whole holds a byte of 80h or more: only then can
// the code page change what the names show.
// Most names are ASCII: a descriptor whose eleven name bytes are all below
// 80h is passed over without its name being taken.
bool NamesBeyondAscii() {
    for (std::int32_t i = 1; i <= ReadStatus.fields_read; ++i) {
        if (NameBytesBelow80h(FieldTable.fields[i])) continue;
        const ShortText<11> name = FieldName(static_cast<std::int16_t>(i));
        for (std::size_t k = 0; k < name.length; ++k) {
            if (name.chars[k] >= 0x80) return true;
        }
    }
    return false;
}

bool SameLetters(std::uint8_t a, char b) {
    return UpperAscii(a) == static_cast<std::uint8_t>(b);
}

// Where a path's extension begins: the name part's last dot, or its end.
std::size_t StemEnd(const PathText& path) {
    std::size_t name_start = 0;
    for (std::size_t i = 0; i < path.length; ++i) {
        if (path.chars[i] == '\\' || path.chars[i] == ':') name_start = i + 1;
    }
    std::size_t stem_end = path.length;
    for (std::size_t i = name_start; i < path.length; ++i) {
        if (path.chars[i] == '.') stem_end = i;
    }
    return stem_end;
}

// The .cpg file beside the table: the table's path with CPG for its
// extension. False for a table that is itself named .CPG.
bool CpgPathOf(const PathText& table_path, PathText& cpg_path) {
    const std::size_t stem_end = StemEnd(table_path);
    const std::size_t extension = stem_end + 1;
    if (table_path.length - stem_end == 4 && SameLetters(table_path.chars[extension], 'C') &&
        SameLetters(table_path.chars[extension + 1], 'P') &&
        SameLetters(table_path.chars[extension + 2], 'G')) {
        return false;
    }
    return PathWithExtension(table_path, ".CPG", cpg_path);
}

// The code page the .cpg file beside the table names. A file that is not
// there, cannot be read or names no code page this program knows is simply
// not used: none of that is an error of the table's. Only for names beyond
// ASCII.
std::uint16_t CodePageOfCpgFile() {
    PathText cpg_path;
    if (!CpgPathOf(DisplayPath, cpg_path)) return kCodePageNone;
    DosFile cpg;
    AssignFile(cpg, cpg_path);
    OpenFile(cpg, kAccessRead);
    if (TakeIoStatus() != 0) return kCodePageNone;
    std::uint8_t text[64];
    const std::uint16_t count = ReadBlock(cpg, text, sizeof text);
    const bool read = TakeIoStatus() == 0;
    CloseFile(cpg);
    TakeIoStatus();
    return read ? CodePageNamed(text, count) : kCodePageNone;
}

// The display code page that shows the names best and the path as it is.
[[gnu::cold]] std::uint16_t DisplayCodePageOfNames() {
    DisplayChoice choice;
    KeepAsTheyStand(choice, DisplayPath.chars, DisplayPath.length);
    for (std::int32_t i = 1; i <= ReadStatus.fields_read; ++i) {
        TallyName(choice, FieldName(static_cast<std::int16_t>(i)), FieldTable.code_page);
    }
    return ChosenDisplayCodePage(choice);
}

}  // namespace

std::uint32_t RecordCount() {
    const std::uint8_t* bytes = FieldTable.header.records;
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

std::uint16_t HeaderLength() { return Word(FieldTable.header.header_length); }

std::uint16_t RecordLength() { return Word(FieldTable.header.record_length); }

void OpenTable(const PathText& path) {
    AssignFile(TableFile, path);  // and with it the DisplayPath
    // Read only: the program never writes the table, so a read-only file
    // lists like any other.
    OpenFile(TableFile, kAccessRead);
    ReportIoError(TakeIoStatus());
    ReadStatus.ok = true;
    ReadStatus.status = 0;
    ReadStatus.header_whole = false;
    ReadStatus.fields_read = 0;
}

namespace {

// The dialects by their version byte. The names are held in the entries
// (no pointers), so that the table is read-only data the start-up does not
// relocate.
struct DialectEntry {
    std::uint8_t version;
    char name[20];
    MemoKind memo;  // Visual FoxPro's is named by its table flags instead
    DescriptorLayout layout;
};
constexpr DialectEntry kDialects[] = {
    {0x03, "dBASE III", MemoKind::kNone, DescriptorLayout::kBytes32},
    {0x83, "dBASE III", MemoKind::kDbt, DescriptorLayout::kBytes32},
    {0x05, "dBASE 5", MemoKind::kNone, DescriptorLayout::kBytes32},
    {0x43, "dBASE IV SQL", MemoKind::kNone, DescriptorLayout::kBytes32},
    {0x63, "dBASE IV SQL system", MemoKind::kNone, DescriptorLayout::kBytes32},
    {0x7B, "dBASE IV", MemoKind::kDbt, DescriptorLayout::kBytes32},
    {0x8B, "dBASE IV", MemoKind::kDbt, DescriptorLayout::kBytes32},
    {0x8E, "dBASE IV SQL", MemoKind::kDbt, DescriptorLayout::kBytes32},
    {0xCB, "dBASE IV SQL", MemoKind::kDbt, DescriptorLayout::kBytes32},
    {0xE5, "SIx", MemoKind::kSmt, DescriptorLayout::kBytes32},
    {0xF5, "FoxPro 2", MemoKind::kFpt, DescriptorLayout::kBytes32},
    {0xFB, "FoxBASE", MemoKind::kFpt, DescriptorLayout::kBytes32},
    {0x30, "Visual FoxPro", MemoKind::kFpt, DescriptorLayout::kBytes32Backlink},
    {0x31, "Visual FoxPro", MemoKind::kFpt, DescriptorLayout::kBytes32Backlink},
    {0x32, "Visual FoxPro", MemoKind::kFpt, DescriptorLayout::kBytes32Backlink},
    {0x04, "dBASE 7", MemoKind::kNone, DescriptorLayout::kBytes48},
    {0x8C, "dBASE 7", MemoKind::kDbt, DescriptorLayout::kBytes48},
};

const DialectEntry* EntryOf(std::uint8_t version) {
    for (const DialectEntry& entry : kDialects) {
        if (entry.version == version) return &entry;
    }
    return nullptr;
}

constexpr std::uint8_t kTerminator = 0x0D;
constexpr std::uint8_t kTableFlagMemo = 0x02;  // Visual FoxPro: the table has a memo file

// Where a layout's descriptors lie in the bytes behind the 32-byte header.
struct LayoutSizes {
    std::uint16_t first;     // the first descriptor's offset
    std::uint16_t stride;    // one descriptor's bytes
    std::uint16_t backlink;  // bytes after the terminator
};

constexpr LayoutSizes SizesOf(DescriptorLayout layout) {
    switch (layout) {
        case DescriptorLayout::kBytes32Backlink: return {0, 32, 263};
        case DescriptorLayout::kBytes48: return {36, 48, 0};
        case DescriptorLayout::kBytes32: break;
    }
    return {0, 32, 0};
}

const std::uint8_t* HeaderTail() { return reinterpret_cast<const std::uint8_t*>(&FieldTable.fields[1]); }

bool IsMemoType(std::uint8_t type) { return type == 'M' || type == 'G' || type == 'P'; }

// The record length the listed fields call for, and with it whether the
// table's character fields longer than 255 keep their high length byte in
// the decimals byte: only where the record length agrees with that reading
// and not with the bytes as they stand; and whether a field keeps its value
// in a memo file.
void SumFieldLengths(std::int16_t listed) {
    std::uint32_t stored = 1;
    bool memo = false;
    if (FieldTable.layout == DescriptorLayout::kBytes48) {
        for (std::int16_t i = 1; i <= listed; ++i) {
            const TableField field = FieldAt(i);
            stored += field.length;
            memo = memo || IsMemoType(field.type);
        }
        FieldTable.record_length_wanted = stored;
        FieldTable.memo_fields = memo;
        return;
    }
    std::uint32_t high_bytes = 0;
    for (std::int16_t i = 1; i <= listed; ++i) {
        const FieldDescriptor& field = FieldTable.fields[i];
        stored += field.length;
        if (field.type == 'C') high_bytes += field.decimals;
        memo = memo || IsMemoType(field.type);
    }
    const std::uint32_t long_reading = stored + 256u * high_bytes;
    FieldTable.long_characters = high_bytes != 0 && long_reading == RecordLength() && stored != RecordLength();
    FieldTable.record_length_wanted = FieldTable.long_characters ? long_reading : stored;
    FieldTable.memo_fields = memo;
}

// The descriptors behind a whole header of a known dialect, in one read of
// the rest of the header, and the count up to their terminator.
void ReadDescriptors() {
    const LayoutSizes sizes = SizesOf(FieldTable.layout);
    const std::uint16_t header_length = HeaderLength();
    const auto wanted = static_cast<std::uint16_t>(header_length > 32 ? header_length - 32 : 0);
    std::uint16_t got = 0;
    if (wanted > 0) {
        got = ReadBlock(TableFile, &FieldTable.fields[1], wanted);
        ReportIoError(TakeIoStatus());
    }
    FieldTable.tail_read = got;
    // The descriptors whole in what was read, up to the first that begins
    // with the terminator.
    const std::uint8_t* bytes = HeaderTail();
    std::uint32_t at = sizes.first;
    std::int32_t whole = 0;
    while (at + sizes.stride <= got && bytes[at] != kTerminator) {
        at += sizes.stride;
        ++whole;
    }
    const bool terminated = at < got && bytes[at] == kTerminator;
    // The fields the header length has room for, with a terminator behind
    // them (and a backlink): what a header without a terminator is taken to hold.
    const std::int32_t room = static_cast<std::int32_t>(wanted) - sizes.first - 1 - sizes.backlink;
    const std::int32_t claimed = room > 0 ? room / sizes.stride : 0;

    ReadStatus.ok = got == wanted;
    ReadStatus.fields_read = static_cast<std::uint16_t>(whole);
    FieldTable.terminator_found = terminated;
    if (terminated) {
        FieldTable.field_count = static_cast<std::int16_t>(whole);
        FieldTable.header_wanted = static_cast<std::uint16_t>(32 + at + 1 + sizes.backlink);
    } else if (ReadStatus.ok) {
        FieldTable.field_count = static_cast<std::int16_t>(whole < claimed ? whole : claimed);
    } else {
        FieldTable.field_count = static_cast<std::int16_t>(claimed);
    }
    // The status as the 32-byte blocks' reads would leave it: 32 when all
    // went whole, else the bytes of the descriptor the file ends in.
    ReadStatus.status = ReadStatus.ok ? kBlockBytes
                                      : static_cast<std::uint16_t>(got > at ? got - at : 0);
    SumFieldLengths(FieldsListed());
}

}  // namespace

void ReadStructure() {
    // The code page is each table's own: until its names say otherwise,
    // none, and the display shows code page 437.
    FieldTable.code_page = kCodePageNone;
    SelectDisplayCodePage(kCodePage437);
    const bool header_read = ReadBlockInto(&FieldTable.header);
    ReadStatus.header_whole = header_read;

    // Until the descriptors are read, the count is the one the header
    // length gives for 32-byte descriptors: what a header not read whole,
    // or of a dialect the program does not read, shows.
    const std::uint16_t header_length = HeaderLength();
    FieldTable.field_count = static_cast<std::int16_t>(header_length > 33 ? (header_length - 33) / 32 : 0);

    if (!header_read) return;
    const DialectEntry* dialect = EntryOf(FieldTable.header.version);
    if (dialect == nullptr) {
        ReadStatus.ok = false;
        ReadStatus.status = static_cast<std::uint16_t>(256 + FieldTable.header.version);
        return;
    }
    FieldTable.layout = dialect->layout;
    ReadDescriptors();

    if (FieldTable.layout == DescriptorLayout::kBytes48 || !NamesBeyondAscii()) return;
    FieldTable.code_page = CodePageOfCpgFile();
    if (FieldTable.code_page == kCodePageNone) {
        FieldTable.code_page = CodePageOfLanguageDriver(FieldTable.header.language_driver);
    }
    SelectDisplayCodePage(DisplayCodePageOfNames());
}

ShortText<11> FieldName(std::int16_t field_number) {
    if (field_number < 1 || field_number > kMaxFields) return ShortText<11>();
    const std::uint8_t* bytes = FieldTable.fields[field_number].name;
    // All eleven bytes copied, the name's and those after it (which the
    // text leaves unused): one fixed copy whatever the length.
    ShortText<11> name;
    static_assert(sizeof name.chars == sizeof FieldTable.fields[0].name);
    std::memcpy(name.chars, bytes, sizeof name.chars);
    name.length = static_cast<std::uint8_t>(NameLength(bytes));
    return name;
}

ShortText<11> ShownFieldName(std::int16_t field_number) {
    const ShortText<11> name = FieldName(field_number);
    std::uint16_t code_page = FieldTable.code_page;
    if (code_page == kCodePageNone) {
        // Without a byte of 80h or more a name is no UTF-8 of more than ASCII.
        if (field_number < 1 || field_number > kMaxFields) return name;
        if (NameBytesBelow80h(FieldTable.fields[field_number]) || !HoldsUtf8(name)) return name;
        code_page = kCodePageUtf8;
    }
    return NameOnDisplay(name, code_page);
}

namespace {

// Whether a listed field keeps its value in the memo file: a memo, general
// or picture field, or Visual FoxPro's blob.
bool AnyMemoField() {
    if (FieldTable.memo_fields) return true;
    const std::int16_t listed = FieldsListed();
    for (std::int16_t i = 1; i <= listed; ++i) {
        if (FieldTable.fields[i].type == 'W') return true;
    }
    return false;
}

}  // namespace

TableDialect DialectOfTable() {
    const std::uint8_t version = FieldTable.header.version;
    const DialectEntry* entry = EntryOf(version);
    if (entry == nullptr) return {nullptr, version, MemoKind::kNone, false};
    MemoKind memo = entry->memo;
    if (entry->layout == DescriptorLayout::kBytes32Backlink && (FieldTable.header.table_flags & kTableFlagMemo) == 0 &&
        !AnyMemoField()) {
        memo = MemoKind::kNone;
    }
    return {entry->name, version, memo, version != 0x03 && version != 0x83};
}

const char* MemoExtension(MemoKind memo) {
    switch (memo) {
        case MemoKind::kDbt: return ".DBT";
        case MemoKind::kFpt: return ".FPT";
        case MemoKind::kSmt: return ".SMT";
        case MemoKind::kNone: break;
    }
    return "";
}

std::int16_t FieldsListed() {
    std::int16_t listed = FieldTable.field_count < kMaxFields ? FieldTable.field_count
                                                             : static_cast<std::int16_t>(kMaxFields);
    if (listed < 0) listed = 0;
    if (!ReadStatus.ok && ReadStatus.fields_read < listed) {
        listed = static_cast<std::int16_t>(ReadStatus.fields_read);
    }
    return listed;
}

TableField FieldAt(std::int16_t field_number) {
    TableField field{};
    if (field_number < 1 || field_number > kMaxFields) return field;
    if (FieldTable.layout == DescriptorLayout::kBytes48) {
        const std::size_t at = SizesOf(DescriptorLayout::kBytes48).first + 48 * static_cast<std::size_t>(field_number - 1);
        if (at + 48 > sizeof FieldTable.fields - sizeof FieldTable.fields[0]) return field;
        const std::uint8_t* descriptor = HeaderTail() + at;
        std::size_t length = 1;
        while (length < kMaxNameBytes && descriptor[length] >= kLowestNameByte) ++length;
        field.name = TextFromBytes<kMaxNameBytes>(descriptor, length);
        field.type = descriptor[32];
        field.length = descriptor[33];
        field.decimals = descriptor[34];
        return field;
    }
    const FieldDescriptor& descriptor = FieldTable.fields[field_number];
    // The name's eleven bytes taken whole (FieldName's), its length from them.
    std::memcpy(field.name.chars, descriptor.name, sizeof descriptor.name);
    field.name.length = static_cast<std::uint8_t>(NameLength(descriptor.name));
    field.type = descriptor.type;
    field.length = descriptor.length;
    field.decimals = descriptor.decimals;
    if (FieldTable.long_characters && descriptor.type == 'C') {
        field.length = static_cast<std::uint16_t>(descriptor.length | descriptor.decimals << 8);
        field.decimals = 0;
    }
    if (FieldTable.layout == DescriptorLayout::kBytes32Backlink) field.flags = descriptor.flags;
    return field;
}

TableField ShownFieldAt(std::int16_t field_number) {
    TableField field = FieldAt(field_number);
    if (field_number < 1 || field_number > kMaxFields || FieldTable.layout == DescriptorLayout::kBytes48) return field;
    // Most names are shown as their bytes stand: the name FieldAt took.
    if (FieldTable.code_page == kCodePageNone && NameBytesBelow80h(FieldTable.fields[field_number])) return field;
    field.name = ShownFieldName(field_number);
    return field;
}

void ForgetTableRead() {
    static_assert(offsetof(FieldTableState, fields) < offsetof(FieldTableState, field_count),
                  "the descriptors' room lies between the header and the rest");
    auto* const bytes = reinterpret_cast<unsigned char*>(&FieldTable);
    const std::size_t filled = offsetof(FieldTableState, fields) + sizeof(FieldDescriptor) + FieldTable.tail_read;
    const std::size_t rest = offsetof(FieldTableState, field_count);
    std::memset(bytes, 0, filled);
    std::memset(bytes + rest, 0, sizeof(FieldTableState) - rest);
    // Every byte, the ones between its members too: assigning a zeroed
    // value may leave those as they were.
    std::memset(&ReadStatus, 0, sizeof ReadStatus);
}

bool PathWithExtension(const PathText& path, const char* extension, PathText& result) {
    const std::size_t stem_end = StemEnd(path);
    if (stem_end + std::strlen(extension) > result.capacity) return false;
    result = SubText(path, 0, stem_end);
    Append(result, extension);
    return true;
}
