// The .DBF table format as the program reads it: the header and field
// descriptors in the FieldTable, the open table file, and field names.
#pragma once

#include <cstdint>

#include "platform/dos/Dos.h"
#include "platform/dos/ShortText.h"

// Descriptor slots in the FieldTable: as many as the largest header length,
// 65535, has room for ((65535 - 33) div 32).
inline constexpr int kMaxFields = 2046;

// The first 32 bytes of the file; integers little-endian.
struct DbfHeader {
    std::uint8_t version;         // 03h, or 83h with a memo file
    std::uint8_t year;            // year of the last update minus 1900, as stored
    std::uint8_t month;
    std::uint8_t day;
    std::uint8_t records[4];      // number of records, signed 32-bit
    std::uint8_t header_length[2];  // this header, the descriptors and the terminator
    std::uint8_t record_length[2];  // unsigned 16-bit
    std::uint8_t reserved[17];
    std::uint8_t language_driver;   // the code page of the table's text, where its writer names one
    std::uint8_t reserved2[2];
};
static_assert(sizeof(DbfHeader) == 32);

// One 32-byte field descriptor.
struct FieldDescriptor {
    std::uint8_t name[11];        // up to 10 characters, then zero bytes
    std::uint8_t type;            // C, N, D, L or M in a dBASE III table
    std::uint8_t reserved1[4];
    std::uint8_t length;          // 0 to 255
    std::uint8_t decimals;        // 0 to 255
    std::uint8_t reserved2[14];
};
static_assert(sizeof(FieldDescriptor) == 32);

// Written only by ReadStructure; all zero until it runs.
struct FieldTableState {
    DbfHeader header;                       // record 0: the header image as read
    FieldDescriptor fields[kMaxFields + 1]; // slots 1 to 2046 (slot 0 unused); unread slots zero
    std::int16_t field_count;               // (header length - 33) div 32, as computed
    std::uint16_t code_page;                // the names' code page as the .cpg file or the
                                            // language driver byte names it; 0 for none
};
extern FieldTableState FieldTable;

// Decoded header values, for the listing.
std::int32_t RecordCount();        // header bytes 4 to 7, signed
std::uint16_t HeaderLength();      // header bytes 8 and 9
std::uint16_t RecordLength();      // header bytes 10 and 11, unsigned

extern DosFile TableFile;          // written only by OpenTable (and its close)
// The path OpenTable was given, as the listing shows it: the table file's
// own name (TableFile.name), not a copy of it. Written only by OpenTable.
extern PathText& DisplayPath;

// The reader's own record of the outcome. Written only by OpenTable and
// ReadStructure.
struct ReadStatusState {
    bool ok;               // the header and every descriptor wanted were read whole, and the
                           // version byte was accepted
    std::uint16_t status;  // bytes of the last 32-byte block read (the header's, or the one the
                           // file ends in: 0 when it ends before it), or 256 + a refused version byte
    bool header_whole;     // the 32 header bytes were all read
    std::uint16_t fields_read;  // descriptors read whole
};
extern ReadStatusState ReadStatus;

// Opens the table for reading; any I/O error ends the run through
// ReportIoError.
void OpenTable(const PathText& path);
// Reads the header and the descriptors; when a name holds a byte of 80h or
// more, also the code page the names are written in (from the .cpg file
// beside the table, else the language driver byte).
void ReadStructure();
// The name of field i (1 to 2046) as its bytes stand: 1 to 11 characters.
ShortText<11> FieldName(std::int16_t field_number);
// The name of field i as the screen shows it: in code page 437, taken from
// the table's code page, or from UTF-8 where no code page is named and the
// name is UTF-8 with a multi-byte sequence; else its bytes as they stand.
ShortText<11> ShownFieldName(std::int16_t field_number);
// The same name's characters written into chars (room for eleven), for a
// loop over many fields: returns how many. A name shown as its bytes stand
// (most) is copied straight from its descriptor, no text made on the way.
std::size_t ShownFieldNameInto(std::int16_t field_number, std::uint8_t* chars);
