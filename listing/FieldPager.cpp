// The field pager: writes the field rows page by page on the listing screen
// (its field rows cleared for each page), with the key prompt on row 25
// between full pages, and a notice in place of the next row when the table
// could not be read to its end.
#include "listing/FieldPager.h"

#include <cstdint>

#include "driver/spine/ColourScheme.h"
#include "driver/spine/Spine.h"
#include "listing/ListingScreen.h"
#include "platform/dos/Console.h"
#include "platform/pc/KeyCodes.h"
#include "platform/dos/Dos.h"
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
    const std::int16_t k = static_cast<std::int16_t>((i - 1) % kFieldsPerPage);
    return {k < kFieldsPerColumn ? kLeftColumn : kRightColumn,
            static_cast<std::uint8_t>(kFirstRow + k % kFieldsPerColumn)};
}

void Write(std::uint16_t column, std::uint16_t row, const ShortText<>& text) {
    WriteAt(column, row, ActiveScheme.data.fg, ActiveScheme.data.bg, text);
}

void WriteFieldRow(std::int16_t i, Place at) {
    const FieldDescriptor& field = FieldTable.fields[i];
    ShortText<> type;
    AppendChar(type, field.type);
    Write(at.column, at.row, ShownFieldName(i));
    Write(at.column + 25, at.row, type);
    Write(at.column + 29, at.row, RightJustify(NumberText(field.length), 3, ' '));
    Write(at.column + 34, at.row, NumberText(field.decimals));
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
// any other key clears the field rows for the next page. When no key
// can come (the keys piped in are used up, or nobody sees the prompt) the
// listing goes on by itself to its last page, as a pager whose output is
// not a terminal does.
void PagePrompt() {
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
    ClearFieldRows();
}

}  // namespace

void ListFields() {
    ShowSummary();
    const std::int16_t listed = FieldsListed();
    for (std::int16_t i = 1; i <= listed; ++i) {
        WriteFieldRow(i, PlaceOf(i));
        if (i % kFieldsPerPage == 0 && i < listed) PagePrompt();
    }
    // The notice takes the next row, unless that row would begin a new page.
    if (!ReadStatus.ok && (listed < 1 || listed % kFieldsPerPage != 0)) {
        const Place at = PlaceOf(static_cast<std::int16_t>(listed < 1 ? 1 : listed + 1));
        Write(at.column, at.row, ReadNotice());
    }
}
