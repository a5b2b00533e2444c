// The .DBF structure reader: opens the table, reads its header and field
// descriptors into the FieldTable, and gives the listing the field names.
#include "table/DbfStructure.h"

#include "table/IoErrorReport.h"

FieldTableState FieldTable;  // written only by ReadStructure
ShortText<> DisplayPath;     // written only by OpenTable
DosFile TableFile;           // written only by OpenTable (closed by its callers)
ReadStatusState ReadStatus;  // written only by OpenTable and ReadStructure

namespace {

constexpr std::uint16_t kBlockBytes = 32;  // the header and every descriptor
constexpr std::uint8_t kVersionTable = 0x03;
constexpr std::uint8_t kVersionTableWithMemo = 0x83;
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

}  // namespace

std::int32_t RecordCount() {
    const std::uint8_t* bytes = FieldTable.header.records;
    const std::uint32_t value = static_cast<std::uint32_t>(bytes[0]) |
                                (static_cast<std::uint32_t>(bytes[1]) << 8) |
                                (static_cast<std::uint32_t>(bytes[2]) << 16) |
                                (static_cast<std::uint32_t>(bytes[3]) << 24);
    return static_cast<std::int32_t>(value);
}

std::uint16_t HeaderLength() { return Word(FieldTable.header.header_length); }

std::uint16_t RecordLength() { return Word(FieldTable.header.record_length); }

void OpenTable(ShortText<> path) {
    DisplayPath = path;
    AssignFile(TableFile, path);
    // Read only: the program never writes the table, so a read-only file
    // lists like any other.
    OpenFile(TableFile, kAccessRead);
    ReportIoError(TakeIoStatus());
    ReadStatus.ok = true;
    ReadStatus.status = 0;
    ReadStatus.header_whole = false;
    ReadStatus.fields_read = 0;
}

void ReadStructure() {
    const bool header_read = ReadBlockInto(&FieldTable.header);
    ReadStatus.header_whole = header_read;

    // The header length is unsigned; the count is taken from the header as
    // it stands, also after a short read, and truncates toward zero.
    const std::int32_t count = (static_cast<std::int32_t>(HeaderLength()) - 33) / 32;
    FieldTable.field_count = static_cast<std::int16_t>(count);

    if (!header_read) return;
    const std::uint8_t version = FieldTable.header.version;
    if (version != kVersionTable && version != kVersionTableWithMemo) {
        ReadStatus.ok = false;
        ReadStatus.status = static_cast<std::uint16_t>(256 + version);
        return;
    }

    // Every field count a header length can give has its slots; the guard
    // keeps the reads inside the table whatever the count.
    const std::int32_t last = count < kMaxFields ? count : kMaxFields;
    for (std::int32_t i = 1; i <= last; ++i) {
        if (!ReadBlockInto(&FieldTable.fields[i])) return;
        ++ReadStatus.fields_read;
    }
}

ShortText<11> FieldName(std::int16_t field_number) {
    ShortText<11> name;
    if (field_number < 1 || field_number > kMaxFields) return name;
    const std::uint8_t* bytes = FieldTable.fields[field_number].name;
    AppendChar(name, bytes[0]);  // the first byte whatever it is
    for (std::size_t i = 1; i < sizeof(FieldTable.fields[0].name) && bytes[i] >= kLowestNameByte;
         ++i) {
        AppendChar(name, bytes[i]);
    }
    return name;
}
