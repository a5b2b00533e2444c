// Whether the table is whole: its header, descriptors and file checked
// against each other, each finding one short line for the field column
// and, when they lose data, the run's status.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos/ShortText.h"

// A finding's line: at most the 37 cells of a field row.
inline constexpr std::size_t kFindingChars = 37;
// The findings kept for the screen: as many as a page has field rows.
inline constexpr std::size_t kFindingsKept = 32;

struct Finding {
    const char* code;               // what kind of finding, for scripts: "empty", "header_cut",
                                    // "version", "descriptors_cut", "header_length", "terminator",
                                    // "record_length", "records_missing", "bytes_after_records",
                                    // "memo_missing", "name_not_printable", "name_twice"
    ShortText<kFindingChars> text;  // "File holds 47 of 100 records", ...
    bool loses_data;                // a reader of the records would trip on it (status 1); false
                                    // for one that loses nothing, as two fields of one name
};

// Written only by CheckTable; all zero until it runs.
struct FindingsState {
    Finding kept[kFindingsKept];  // the first findings, in the order they are made
    std::uint16_t kept_count;
    std::uint16_t total;          // every finding, also those not kept
    bool loses_data;              // any finding, kept or not, loses data
};
extern FindingsState Findings;

// Checks what ReadStructure read against itself and against the file (its
// size, one fstat; a memo file's existence, one stat, only where the
// version byte or a field needs one): how far the file could be read, the
// header length and the terminator, the record length against the fields,
// the records the file holds, the memo file, the names. With standard
// output not a terminal each finding also goes to standard error, one line
// each, behind the table's path. Needs TableFile open.
void CheckTable();

// True when no finding loses data: the table was listed whole.
bool TableWhole();
