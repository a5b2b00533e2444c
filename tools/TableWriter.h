// A small .DBF writer of our own, for the sample tables and the tests'
// fixtures: a header, field descriptors, a terminator and records, and the
// ways to write a broken file (any version byte, any header length, a file
// cut off at a byte count). Tool code: it may use the standard library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One field descriptor as it is to be written.
struct FieldLayout {
    std::string name;            // the name bytes; the first 11 are written, zero bytes after
    char type = 'C';             // the type letter byte (any byte)
    std::uint8_t length = 10;    // field length
    std::uint8_t decimals = 0;   // decimal count
    std::uint8_t reserved_fill = 0;  // the byte written in the descriptor's reserved bytes
};

// A whole table file. Left unset, the header values follow from the fields
// and records, as a dBASE III program writes them.
struct TableLayout {
    std::uint8_t version = 0x03;  // 03h, 83h with a memo file; anything else for a broken file
    std::uint8_t year = 89;       // year of the last update minus 1900, as stored
    std::uint8_t month = 3;
    std::uint8_t day = 7;
    std::optional<std::int32_t> record_count;    // default: records.size()
    std::optional<std::uint16_t> header_length;  // default: 32 + 32 x fields + 1
    std::optional<std::uint16_t> record_length;  // default: 1 + the field lengths
    std::uint8_t reserved_fill = 0;              // the byte written in the header's reserved bytes
    std::optional<std::uint8_t> language_driver; // header byte 29; default: the reserved fill
    std::vector<FieldLayout> fields;
    bool terminator = true;                      // the 0Dh after the descriptors
    // Each record: one value per field, fitted to the field's length (C, D
    // and L left-aligned, N right-aligned, blanks filling); a deletion flag
    // of one blank in front.
    std::vector<std::vector<std::string>> records;
    bool end_marker = true;                      // the 1Ah after the records, when there are some
    std::optional<std::size_t> truncate_at;      // cut the file to this many bytes
    // The memo file's texts, block 1 on (a memo field's value is its block
    // number); WriteTable writes the file beside a table with a memo field.
    std::vector<std::string> memos;
    bool memo_file = true;                       // false: a table with memo fields but no file
};

// The header length a dBASE III program writes for a number of fields.
std::uint16_t StandardHeaderLength(std::size_t field_count);

// The file's bytes.
std::vector<std::uint8_t> TableBytes(const TableLayout& layout);

// Whether the table has a memo field (M), whose values are in a .DBT.
bool HasMemoField(const TableLayout& layout);

// The .DBT memo file of a table as dBASE III writes it: 512-byte blocks,
// block 0 holding the number of the next free block, then each text in
// blocks of its own, ended by two 1Ah bytes.
std::vector<std::uint8_t> MemoBytes(const TableLayout& layout);

// The memo file's host path beside a table's: the extension .dbt, in the
// case of the table's own (".DBF" gives ".DBT").
std::string MemoPathOf(const std::string& table_host_path);

// Writes the file (replacing one that is there), and the memo file beside a
// table with a memo field (unless memo_file is false); false when the host
// refuses.
bool WriteTable(const std::string& host_path, const TableLayout& layout);

// The field layouts f1 .. fn of a generated table: names FIELD001 and up, the
// types C, N, D, L, M taking turns with lengths and decimals that vary.
std::vector<FieldLayout> NumberedFields(std::size_t count);

// The five fields of the customer table: NAME C 30, CITY C 20, BALANCE N 10 2,
// SINCE D 8, ACTIVE L 1.
std::vector<FieldLayout> CustomerFields();

// The sample tables kept in samples/, by file name (lower case, ".dbf").
struct SampleTable {
    std::string file_name;
    TableLayout layout;  // with a memo field, its .dbt goes beside it
};
std::vector<SampleTable> SampleTables();
