// The .DBF table format as the program reads it: the header and field
// descriptors in the FieldTable, the open table file, and field names; the
// dialects by their version byte, and each field as its dialect stores it.
#pragma once

#include <cstdint>

#include "platform/dos/Dos.h"
#include "platform/dos/ShortText.h"

// Descriptor slots in the FieldTable: as many as the largest header length,
// 65535, has room for ((65535 - 33) div 32).
inline constexpr int kMaxFields = 2046;
// The longest field name a descriptor holds: dBASE 7's, 31 characters and
// a zero (a name of all 32 bytes is taken whole, as an 11-byte one is).
inline constexpr std::size_t kMaxNameBytes = 32;

// The first 32 bytes of the file; integers little-endian.
struct DbfHeader {
    std::uint8_t version;         // 03h, or 83h with a memo file
    std::uint8_t year;            // year of the last update minus 1900, as stored
    std::uint8_t month;
    std::uint8_t day;
    std::uint8_t records[4];      // number of records, unsigned 32-bit
    std::uint8_t header_length[2];  // this header, the descriptors and the terminator
    std::uint8_t record_length[2];  // unsigned 16-bit
    std::uint8_t reserved[16];
    std::uint8_t table_flags;       // Visual FoxPro: 01h .CDX, 02h memo file, 04h database container
    std::uint8_t language_driver;   // the code page of the table's text, where its writer names one
    std::uint8_t reserved2[2];
};
static_assert(sizeof(DbfHeader) == 32);

// One 32-byte field descriptor (every dialect but dBASE 7).
struct FieldDescriptor {
    std::uint8_t name[11];        // up to 10 characters, then zero bytes
    std::uint8_t type;            // C, N, D, L or M in a dBASE III table
    std::uint8_t reserved1[4];    // FoxPro: the field's place in the record
    std::uint8_t length;          // 0 to 255
    std::uint8_t decimals;        // 0 to 255; a long character field's high length byte
    std::uint8_t flags;           // Visual FoxPro's field flags (kFieldFlag...)
    std::uint8_t reserved2[13];
};
static_assert(sizeof(FieldDescriptor) == 32);

// How a dialect lays out its descriptors behind the 32-byte header. Zero is
// dBASE III's, so that a FieldTable of zeros is one.
enum class DescriptorLayout : std::uint8_t {
    kBytes32 = 0,       // 32-byte descriptors, then the terminator
    kBytes32Backlink,   // the same, then Visual FoxPro's 263-byte backlink
    kBytes48,           // dBASE 7: 36 more header bytes, then 48-byte descriptors
};

// Written only by ReadStructure; all zero until it runs.
struct FieldTableState {
    DbfHeader header;                       // record 0: the header image as read
    // The header's bytes from byte 32 up to its length, as read: for 32-byte
    // descriptors, descriptor i in slot i, then the terminator and what
    // follows it (Visual FoxPro's backlink); for dBASE 7 the bytes in the
    // same place, read by FieldAt. Slots 1 to 2047 (slot 0 unused), so that
    // the largest header fits; bytes no read reached are zero.
    FieldDescriptor fields[kMaxFields + 2];
    std::int16_t field_count;               // the fields up to the terminator (see ReadStructure)
    std::uint16_t code_page;                // the names' code page as the .cpg file or the
                                            // language driver byte names it; 0 for none
    DescriptorLayout layout;                // the dialect's descriptors, by the version byte
    bool long_characters;                   // character fields longer than 255 are read with
                                            // their decimals byte as the high length byte
    bool terminator_found;                  // a 0Dh ends the descriptors inside the header
    std::uint16_t header_wanted;            // the header length the descriptors found call for
                                            // (with the terminator; Visual FoxPro: and the
                                            // backlink); 0 where no terminator was found
    std::uint32_t record_length_wanted;     // 1 (the deletion flag) + the listed fields' true
                                            // lengths: the record length they call for
    bool memo_fields;                       // a memo, general or picture field is listed
    std::uint16_t tail_read;                // bytes of fields the read of the descriptors filled
};
extern FieldTableState FieldTable;

// Decoded header values, for the listing.
std::uint32_t RecordCount();       // header bytes 4 to 7, unsigned
std::uint16_t HeaderLength();      // header bytes 8 and 9
std::uint16_t RecordLength();      // header bytes 10 and 11, unsigned

extern DosFile TableFile;          // written only by OpenTable (and its close)
// The path OpenTable was given, as the listing shows it: the table file's
// own name (TableFile.name), not a copy of it. Written only by OpenTable.
extern PathText& DisplayPath;
// A path with another extension (".DBT", ".CPG"): the name part's last dot
// and what follows it replaced, or the extension added. False where the
// result would not fit.
bool PathWithExtension(const PathText& path, const char* extension, PathText& result);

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
// The FieldTable and the ReadStatus back to all zero, as before any table
// was read: for the next of several tables, so that nothing a read of it
// does not reach is left from the one before (a header cut short, the
// bytes behind a shorter header). Of the descriptors' room only what the
// read filled is cleared, the rest being zero still: a run of many small
// tables touches a page or two of its 64 KiB, not all of it each time.
void ForgetTableRead();
// Reads the header and the descriptors; when a name holds a byte of 80h or
// more, also the code page the names are written in (from the .cpg file
// beside the table, else the language driver byte), and switches the
// display to the code page that shows them.
void ReadStructure();
// The name of field i (1 to 2046) of a table of 32-byte descriptors as its
// bytes stand: 1 to 11 characters.
ShortText<11> FieldName(std::int16_t field_number);
// The name of field i as the screen shows it: in the display code page,
// taken from the table's code page, or from UTF-8 where no code page is
// named and the name is UTF-8 with a multi-byte sequence; else its bytes
// as they stand.
ShortText<11> ShownFieldName(std::int16_t field_number);

// ---- The dialects and their fields ------------------------------------------
// What a table is and holds, whatever its dialect: for the listing and for
// any other writer of the structure. Valid once ReadStructure has run.

// The memo file a dialect keeps beside the table.
enum class MemoKind : std::uint8_t { kNone, kDbt, kFpt, kSmt };

struct TableDialect {
    const char* name;        // "dBASE III", "FoxPro 2", "Visual FoxPro", "dBASE IV", "dBASE 7", ...;
                             // nullptr for a version byte of no dialect the program reads
    std::uint8_t version;    // the version byte (header byte 0)
    MemoKind memo;           // the memo file the version byte says there is (Visual FoxPro:
                             // the table flags, or a memo, general, picture or blob field)
    bool named;              // whether the listing names it (not dBASE III's 03h and 83h)
};
// The table's dialect, by its version byte.
TableDialect DialectOfTable();
// ".DBT", ".FPT", ".SMT"; "" for none.
const char* MemoExtension(MemoKind memo);

// Visual FoxPro's field flags (descriptor byte 18).
inline constexpr std::uint8_t kFieldFlagSystem = 0x01;         // hidden, as _NullFlags
inline constexpr std::uint8_t kFieldFlagNull = 0x02;           // can hold null
inline constexpr std::uint8_t kFieldFlagBinary = 0x04;         // binary (no code page)
inline constexpr std::uint8_t kFieldFlagAutoIncrement = 0x08;  // auto-increment (stored as 0Ch)

// One field as its dialect stores it.
struct TableField {
    ShortText<kMaxNameBytes> name;  // the name's bytes as they stand, up to its end (the first
                                    // byte whatever it is, then bytes of 1Fh or more): 1 to 11,
                                    // dBASE 7 1 to 32
    std::uint8_t type;              // the type letter byte as stored
    std::uint16_t length;           // the true length: a long character field's whole length
    std::uint8_t decimals;          // 0 for a long character field
    std::uint8_t flags;             // Visual FoxPro's flags (kFieldFlag...), 0 in other dialects
};
// The fields there are to list: the true field count, and of a file that
// ends inside its descriptors only those read whole (0 to 2046).
std::int16_t FieldsListed();
// Field i, 1 to FieldsListed().
TableField FieldAt(std::int16_t field_number);
// Field i as the listing shows it: FieldAt's, with the name ShownFieldName
// gives (a dBASE 7 name as its bytes stand), its descriptor taken once.
TableField ShownFieldAt(std::int16_t field_number);
