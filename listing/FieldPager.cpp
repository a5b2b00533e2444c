// The field pager: writes the field rows page by page on the listing screen
// (its field rows cleared for each page), with the key prompt on row 25
// between full pages, and a notice in place of the next row when the table
// could not be read to its end.
#include "listing/FieldPager.h"

#include <bit>
#include <cstdint>

#include "driver/spine/ColourScheme.h"
#include "driver/spine/Spine.h"
#include "listing/ListingScreen.h"
#include "platform/dos/Console.h"
#include "platform/pc/KeyCodes.h"
#include "platform/dos/Dos.h"
#include "platform/pc/Machine.h"
#include "screen/Adapter.h"
#include "screen/CellOutput.h"
#include "screen/Drawing.h"
#include "screen/NumberText.h"
#include "screen/TextShaping.h"
#include "table/DbfStructure.h"

namespace {

constexpr std::int16_t kFieldsPerPage = 32;
constexpr std::int16_t kFieldsPerColumn = 16;
constexpr std::uint8_t kLeftColumn = 3;
constexpr std::uint8_t kRightColumn = 43;
constexpr std::uint8_t kFirstRow = 8;


// Where field i (1-based) stands on its page.
struct Place {
    std::uint8_t column;
    std::uint8_t row;
};

Place PlaceOf(std::int16_t i) {
    const auto k = static_cast<std::uint16_t>(i - 1) % kFieldsPerPage;  // i is 1 or more
    return {k < kFieldsPerColumn ? kLeftColumn : kRightColumn,
            static_cast<std::uint8_t>(kFirstRow + k % kFieldsPerColumn)};
}

void Write(std::uint16_t column, std::uint16_t row, const ShortText<>& text) {
    WriteAt(column, row, ActiveScheme.data.fg, ActiveScheme.data.bg, text);
}

// A field's cells on its row, from the name's column to the last one the
// decimals can take (x to x + 36): the four items in the data pair over
// blanks in the frame pair, as on a field row the listing screen left
// blank. Made whole in memory and moved to the screen in one block, it
// replaces whatever field the row showed on the page before.
constexpr std::uint8_t kFieldCells = 37;
constexpr std::uint8_t kTypeOffset = 25;
constexpr std::uint8_t kLengthOffset = 29;
constexpr std::uint8_t kDecimalsOffset = 34;

// Each cell as the video buffer holds it: the character in the low byte,
// the attribute in the high one, stored low byte first.
static_assert(std::endian::native == std::endian::little, "a cell is one little-endian word");

struct FieldCells {
    std::uint16_t cells[kFieldCells];
};

// A field row's cells before its items are put in, the same for every
// field: blanks in the frame pair, and the items' attribute in the high
// byte of a cell.
struct FieldRowStart {
    FieldCells blank;
    std::uint16_t item_attr;
};

FieldRowStart FieldRowStartOf(const ActiveSchemeState& scheme) {
    FieldRowStart start;
    const auto blank = static_cast<std::uint16_t>(MakeAttr(scheme.frame.fg, scheme.frame.bg) << 8 | ' ');
    for (std::uint16_t& cell : start.blank.cells) cell = blank;
    start.item_attr = static_cast<std::uint16_t>(MakeAttr(scheme.data.fg, scheme.data.bg) << 8);
    return start;
}

// The name from the row's first cell: eleven characters at most, which
// leave the type's cell free.
void PutName(FieldCells& field, std::uint16_t attr, const ShortText<11>& name) {
    static_assert(ShortText<11>::capacity < kTypeOffset);
    for (std::size_t k = 0; k < name.length; ++k) field.cells[k] = static_cast<std::uint16_t>(attr | name.chars[k]);
}

// A byte's decimal digits (its NumberText, 1 to 3 characters) put in
// straight, the last one before cell end.
void PutDigits(FieldCells& field, std::uint8_t end, std::uint16_t attr, std::uint8_t value) {
    std::uint8_t at = end;
    do {
        field.cells[--at] = static_cast<std::uint16_t>(attr | ('0' + value % 10));
        value = static_cast<std::uint8_t>(value / 10);
    } while (value != 0);
}

std::uint8_t DigitCount(std::uint8_t value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

// The four items: the name as it is shown, the type letter, the length
// right-justified in three cells with blanks in front (as RightJustify of
// its NumberText, in the items' colours), the decimals from their column.
void WriteFieldRow(std::int16_t i, Place at, const FieldRowStart& start) {
    const FieldDescriptor& descriptor = FieldTable.fields[i];
    const std::uint16_t attr = start.item_attr;
    FieldCells field = start.blank;
    PutName(field, attr, ShownFieldName(i));
    field.cells[kTypeOffset] = static_cast<std::uint16_t>(attr | descriptor.type);
    for (std::uint8_t k = 0; k < 3; ++k) field.cells[kLengthOffset + k] = static_cast<std::uint16_t>(attr | ' ');
    PutDigits(field, kLengthOffset + 3, attr, descriptor.length);
    PutDigits(field, static_cast<std::uint8_t>(kDecimalsOffset + DigitCount(descriptor.decimals)), attr,
              descriptor.decimals);
    CopyToScreen(reinterpret_cast<const std::uint8_t*>(field.cells),
                 VideoBuffer(ScreenAdapter.segment) + CellOffset(at.column, at.row), kFieldCells);
}

// How many fields are listed: the field count (every count a header length
// gives has its slots), and of an unfinished read only the descriptors read
// whole.
std::int16_t FieldsListed() {
    std::int16_t listed = FieldTable.field_count < kMaxFields ? FieldTable.field_count
                                                             : static_cast<std::int16_t>(kMaxFields);
    if (!ReadStatus.ok && ReadStatus.fields_read < listed) {
        listed = static_cast<std::int16_t>(ReadStatus.fields_read);
    }
    return listed;
}

ShortText<> HexByte(std::uint8_t value) {
    const char* digits = "0123456789ABCDEF";
    ShortText<> text;
    AppendChar(text, static_cast<std::uint8_t>(digits[value >> 4]));
    AppendChar(text, static_cast<std::uint8_t>(digits[value & 0x0F]));
    return text;
}

// Why no more fields are listed, in at most 36 characters (one field row).
ShortText<> ReadNotice() {
    ShortText<> notice;
    if (!ReadStatus.header_whole) {
        Append(notice, ReadStatus.status == 0 ? "The file is empty" : "File ends inside the header");
    } else if (ReadStatus.status >= 256) {
        Append(notice, "Not a dBASE III table (version ");
        Append(notice, HexByte(FieldTable.header.version));
        Append(notice, "h)");
    } else {
        Append(notice, ReadStatus.status == 0 ? "File ends before field " : "File ends inside field ");
        Append(notice, NumberText(ReadStatus.fields_read + 1));
    }
    return notice;
}

// The page prompt: waits for one key press. Esc or Ctrl-C ends the run;
// any other key readies the field rows for the next page, which holds
// next_fields fields: those rows are written whole, so only the ones after
// them are cleared. When no key can come (the keys piped in are used up,
// or nobody sees the prompt) the listing goes on by itself to its last
// page, as a pager whose output is not a terminal does.
void PagePrompt(std::int16_t next_fields) {
    WriteCentred(1, 80, 25, ActiveScheme.data.fg, ActiveScheme.data.bg,
                 "Any Key to Continue [ESC to Quit]");
    const std::uint8_t key = ReadKey();
    if (key == kKeyExtended) ReadKey();  // the scan code belongs to the same key press
    GotoXY(1, 25);
    ClearToLineEnd();
    if ((key == kKeyEsc || key == kKeyCtrlC) && !KeyInputEnded()) {
        CloseFile(TableFile);  // its status is not examined
        QuitProgram();
    }
    if (next_fields < kFieldsPerPage) {
        const auto rows_left = static_cast<std::uint8_t>(next_fields < kFieldsPerColumn ? next_fields : kFieldsPerColumn);
        const auto rows_right = static_cast<std::uint8_t>(next_fields - rows_left);
        ClearFieldRows(static_cast<std::uint8_t>(kFirstRow + rows_left),
                       static_cast<std::uint8_t>(kFirstRow + rows_right));
    }
}

}  // namespace

void ListFields() {
    ShowSummary();
    const std::int16_t listed = FieldsListed();
    const FieldRowStart start = FieldRowStartOf(ActiveScheme);
    for (std::int16_t i = 1; i <= listed; ++i) {
        WriteFieldRow(i, PlaceOf(i), start);
        if (i % kFieldsPerPage == 0 && i < listed) {
            const std::int16_t next_fields = listed - i < kFieldsPerPage ? static_cast<std::int16_t>(listed - i)
                                                                   : kFieldsPerPage;
            PagePrompt(next_fields);
        }
    }
    // The notice takes the next row, unless that row would begin a new page.
    if (!ReadStatus.ok && (listed < 1 || listed % kFieldsPerPage != 0)) {
        const Place at = PlaceOf(static_cast<std::int16_t>(listed < 1 ? 1 : listed + 1));
        Write(at.column, at.row, ReadNotice());
    }
}
