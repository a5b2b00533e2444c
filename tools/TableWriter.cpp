// The table writer: lays out a dBASE III header, the descriptors, the
// terminator and the records byte by byte, then cuts the file if asked.
#include "tools/TableWriter.h"

#include <cstdio>

namespace {

// Appends the count lowest bytes of value, lowest first, as the header's numbers are stored. With
// count 4, 987 (0x03DB) becomes DB 03 00 00. A count above 4 would shift by the full width of
// value, which is undefined.
void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutFill(std::vector<std::uint8_t>& bytes, std::uint8_t fill, int count) {
    bytes.insert(bytes.end(), static_cast<std::size_t>(count), fill);
}

// A value fitted to the field: cut to the length, blanks filling.
void PutValue(std::vector<std::uint8_t>& bytes, const FieldLayout& field, const std::string& value) {
    const std::size_t width = field.length;
    const std::string cut = value.substr(0, width);
    const std::size_t spare = width - cut.size();
    const bool right_aligned = field.type == 'N';
    if (right_aligned) PutFill(bytes, ' ', static_cast<int>(spare));
    bytes.insert(bytes.end(), cut.begin(), cut.end());
    if (!right_aligned) PutFill(bytes, ' ', static_cast<int>(spare));
}

}  // namespace

// 32 bytes of header, 32 for each descriptor and one for the terminator: 5 fields give 193. The
// result is 16 bits wide, so it holds up to 2046 fields.
std::uint16_t StandardHeaderLength(std::size_t field_count) {
    return static_cast<std::uint16_t>(32 + 32 * field_count + 1);
}

// Builds the whole table in memory. The optional counts and lengths of the layout replace only the
// numbers stated in the header; the descriptors and records are laid out from the fields
// themselves, so a layout can describe a header that disagrees with its data.
std::vector<std::uint8_t> TableBytes(const TableLayout& layout) {
    // Starts at 1 for the deletion mark before each record's fields. The customer table's lengths
    // 30, 20, 10, 8 and 1 so give 70.
    std::uint32_t standard_record_length = 1;
    for (const FieldLayout& field : layout.fields) standard_record_length += field.length;

    const std::int32_t record_count =
        layout.record_count.value_or(static_cast<std::int32_t>(layout.records.size()));
    const std::uint16_t header_length =
        layout.header_length.value_or(StandardHeaderLength(layout.fields.size()));
    const std::uint16_t record_length =
        layout.record_length.value_or(static_cast<std::uint16_t>(standard_record_length));

    std::vector<std::uint8_t> bytes;
    bytes.push_back(layout.version);
    bytes.push_back(layout.year);
    bytes.push_back(layout.month);
    bytes.push_back(layout.day);
    PutLittleEndian(bytes, static_cast<std::uint32_t>(record_count), 4);
    PutLittleEndian(bytes, header_length, 2);
    PutLittleEndian(bytes, record_length, 2);
    // Twelve bytes are written so far; 17, the language driver at offset 29 and 2 more complete
    // the 32 that the descriptors must follow.
    PutFill(bytes, layout.reserved_fill, 17);
    bytes.push_back(layout.language_driver.value_or(layout.reserved_fill));
    PutFill(bytes, layout.reserved_fill, 2);

    for (const FieldLayout& field : layout.fields) {
        // The name takes 11 bytes, padded with zeros; a longer one is cut and has no zero after
        // it. With the type, lengths and reserved bytes, the descriptor comes to 32.
        for (std::size_t i = 0; i < 11; ++i) {
            bytes.push_back(i < field.name.size() ? static_cast<std::uint8_t>(field.name[i]) : 0);
        }
        bytes.push_back(static_cast<std::uint8_t>(field.type));
        PutFill(bytes, field.reserved_fill, 4);
        bytes.push_back(field.length);
        bytes.push_back(field.decimals);
        PutFill(bytes, field.reserved_fill, 14);
    }
    // StandardHeaderLength counts this byte even when it is left out; the records then start one
    // byte before the place the header states.
    if (layout.terminator) bytes.push_back(0x0D);

    for (const std::vector<std::string>& record : layout.records) {
        // A blank marks the record as not deleted.
        bytes.push_back(' ');
        for (std::size_t i = 0; i < layout.fields.size(); ++i) {
            // A record with fewer values than fields gets blanks for the rest; surplus values are
            // ignored.
            PutValue(bytes, layout.fields[i], i < record.size() ? record[i] : std::string());
        }
    }
    if (!layout.records.empty() && layout.end_marker) bytes.push_back(0x1A);

    // Only shortens: a limit at or past the end changes nothing, and the header keeps the numbers
    // of the full table.
    if (layout.truncate_at && *layout.truncate_at < bytes.size()) bytes.resize(*layout.truncate_at);
    return bytes;
}

bool HasMemoField(const TableLayout& layout) {
    for (const FieldLayout& field : layout.fields) {
        if (field.type == 'M') return true;
    }
    return false;
}

std::vector<std::uint8_t> MemoBytes(const TableLayout& layout) {
    constexpr std::size_t kBlock = 512;
    std::vector<std::uint8_t> blocks;
    for (const std::string& text : layout.memos) {
        std::vector<std::uint8_t> memo(text.begin(), text.end());
        memo.push_back(0x1A);
        memo.push_back(0x1A);
        // Rounds up to whole blocks, the two end marks included: a text of 510 characters fills
        // one block, one of 511 takes two.
        memo.resize((memo.size() + kBlock - 1) / kBlock * kBlock, 0);
        blocks.insert(blocks.end(), memo.begin(), memo.end());
    }
    // The header block: the next free block, then zeros.
    std::vector<std::uint8_t> bytes(kBlock + blocks.size(), 0);
    // Block 0 is the header, so the first memo is block 1. Two one-block memos make this 3; no
    // memos make it 1.
    const auto next_free = static_cast<std::uint32_t>(1 + blocks.size() / kBlock);
    for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(next_free >> (8 * i));
    for (std::size_t i = 0; i < blocks.size(); ++i) bytes[kBlock + i] = blocks[i];
    return bytes;
}

// Only a dot after the last slash starts an extension; without one, .dbt is appended. The
// extension's first letter decides the case: T.DBF gives T.DBT.
std::string MemoPathOf(const std::string& table_host_path) {
    const std::size_t slash = table_host_path.rfind('/');
    const std::size_t dot = table_host_path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return table_host_path + ".dbt";
    const bool upper = dot + 1 < table_host_path.size() && table_host_path[dot + 1] >= 'A' &&
                       table_host_path[dot + 1] <= 'Z';
    return table_host_path.substr(0, dot) + (upper ? ".DBT" : ".dbt");
}

namespace {

bool WriteFile(const std::string& host_path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(host_path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closed even after a short write, and its result counts, since buffered bytes may fail only
    // when flushed here.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

}  // namespace

// The table is written first, so a failed memo file leaves the table behind.
bool WriteTable(const std::string& host_path, const TableLayout& layout) {
    if (!WriteFile(host_path, TableBytes(layout))) return false;
    if (!HasMemoField(layout) || !layout.memo_file) return true;
    return WriteFile(MemoPathOf(host_path), MemoBytes(layout));
}

std::vector<FieldLayout> NumberedFields(std::size_t count) {
    struct Kind {
        char type;
        std::uint8_t length;
        std::uint8_t decimals;
    };
    static const Kind kinds[] = {{'C', 20, 0}, {'N', 10, 2}, {'D', 8, 0}, {'L', 1, 0}, {'M', 10, 0}};
    std::vector<FieldLayout> fields;
    for (std::size_t i = 1; i <= count; ++i) {
        // Types repeat every five fields, so FIELD001 and FIELD006 are both C. C lengths stay
        // within 1 to 254 and wrap: FIELD036 has 253, FIELD041 has 34.
        const Kind& kind = kinds[(i - 1) % 5];
        char name[16];
        std::snprintf(name, sizeof name, "FIELD%03zu", i);
        FieldLayout field;
        field.name = name;
        field.type = kind.type;
        // Character fields grow with the number, so the lengths differ.
        field.length = kind.type == 'C' ? static_cast<std::uint8_t>(1 + (i * 7) % 254) : kind.length;
        field.decimals = kind.decimals;
        fields.push_back(field);
    }
    return fields;
}

std::vector<FieldLayout> CustomerFields() {
    return {
        {"NAME", 'C', 30, 0, 0},  {"CITY", 'C', 20, 0, 0},  {"BALANCE", 'N', 10, 2, 0},
        {"SINCE", 'D', 8, 0, 0},  {"ACTIVE", 'L', 1, 0, 0},
    };
}

// The Wine screen test counts the .dbf samples and needs a case for each, so a table added here
// needs one there.
std::vector<SampleTable> SampleTables() {
    std::vector<SampleTable> samples;

    // The customer table of the example listing screen: 987 records, as a
    // well-used table holds them.
    TableLayout customer;
    customer.year = 89;
    customer.month = 3;
    customer.day = 7;
    customer.fields = CustomerFields();
    static const char* const kCities[] = {"Leeds", "York", "Bath", "Derby", "Hull", "Ely", "Wells", "Ripon"};
    for (int i = 1; i <= 987; ++i) {
        char name[32];
        char balance[16];
        char since[16];
        std::snprintf(name, sizeof name, "Customer %03d", i);
        std::snprintf(balance, sizeof balance, "%d.%02d", (i * 37) % 5000, (i * 13) % 100);
        // Days stop at 28, so the date exists in every month. All values come from i alone, which
        // makes each run write the same bytes.
        std::snprintf(since, sizeof since, "19%02d%02d%02d", 80 + i % 9, 1 + i % 12, 1 + i % 28);
        customer.records.push_back({name, kCities[i % 8], balance, since, i % 5 == 0 ? "F" : "T"});
    }
    samples.push_back({"customer.dbf", customer});

    // One field, with a few records.
    TableLayout one;
    one.year = 124;
    one.month = 12;
    one.day = 31;
    one.fields = {{"CODE", 'C', 6, 0, 0}};
    one.records = {{"A001"}, {"A002"}, {"B117"}};
    samples.push_back({"flds1.dbf", one});

    // Tables around the page and column boundaries, and one of seven pages.
    for (std::size_t count : {16, 17, 32, 33, 64, 100, 128, 200}) {
        TableLayout table;
        table.year = 96;
        table.month = 11;
        table.day = 5;
        table.fields = NumberedFields(count);
        samples.push_back({"flds" + std::to_string(count) + ".dbf", table});
    }

    // A table with a memo file.
    TableLayout memo;
    // The version that marks a dBASE III table with a memo file; TableBytes does not derive it
    // from the fields.
    memo.version = 0x83;
    memo.year = 91;
    memo.month = 6;
    memo.day = 14;
    memo.fields = {{"TITLE", 'C', 40, 0, 0}, {"NOTES", 'M', 10, 0, 0}, {"PAGES", 'N', 5, 0, 0}};
    // The NOTES values are block numbers in the memo file, padded by hand because PutValue
    // right-aligns only N fields. They hold while each earlier memo fits one block.
    memo.records = {{"First steps", "         1", "12"}, {"Second thoughts", "         2", "248"}};
    memo.memos = {"A first book of walks.", "Notes on the second edition."};
    samples.push_back({"memo.dbf", memo});

    return samples;
}
