// The field pager: writes the field rows page by page on the listing screen,
// with the key prompt on row 25 between full pages, and the findings of the
// table's checks in the rows after the last field.
#include "listing/FieldPager.h"

#include <bit>
#include <cstdint>

#include "run/ColourScheme.h"
#include "run/Run.h"
#include "listing/ListingScreen.h"
#include "platform/dos/Console.h"
#include "platform/pc/KeyCodes.h"
#include "platform/dos/Dos.h"
#include "platform/pc/Display.h"
#include "platform/pc/Machine.h"
#include "screen/Adapter.h"
#include "screen/CellOutput.h"
#include "screen/Drawing.h"
#include "screen/NumberText.h"
#include "table/DbfStructure.h"
#include "table/TableChecks.h"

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

// A page's field rows are made in memory and moved to the screen in one
// block when the page is done: rows 8 to 23 whole, as ShowSummary drew
// them (the frame's sides and the divider between the columns stay as they
// are), each cell as the video buffer holds it: the character in the low
// byte, the attribute in the high one, stored low byte first.
static_assert(std::endian::native == std::endian::little, "a cell is one little-endian word");

constexpr std::uint16_t kScreenColumns = 80;
constexpr std::uint16_t kPageCells = kFieldsPerColumn * kScreenColumns;

struct FieldPage {
    std::uint16_t cells[kPageCells];
};

// A field's cells on its row, from the name's column to the last one the
// decimals can take (x to x + 36): the four items in the data pair over
// blanks in the frame pair.
constexpr std::uint8_t kFieldCells = 37;
constexpr std::uint8_t kTypeOffset = 25;
constexpr std::uint8_t kLengthOffset = 29;
constexpr std::uint8_t kDecimalsOffset = 34;
// The cells of the field at place k (0 to 31) of the page.
std::uint16_t* FieldCellsAt(FieldPage& page, std::int16_t k) {
    const std::uint8_t column = k < kFieldsPerColumn ? kLeftColumn : kRightColumn;
    return page.cells + (k % kFieldsPerColumn) * kScreenColumns + (column - 1);
}

std::uint8_t* PageOnScreen() { return VideoBuffer(ScreenAdapter.segment) + CellOffset(1, kFirstRow); }

// The four items of field i on its row of the page, every cell of the row
// written (a row before it on an earlier page may have taken cells this one
// leaves free): the name as it is shown, in the cells up to the one before
// the type's (a longer dBASE 7 name ends with », cut there), Visual
// FoxPro's flags after a name of ten, in words, the type letter, the
// length right-justified in three cells to end under "Len" (a longer one,
// up to five digits, takes the blanks before it), the
// decimals from under its "e"; the items in the data pair over blanks in
// the frame pair.
constexpr std::uint8_t kNameRoom = kTypeOffset - 1;
constexpr std::uint8_t kFlagsOffset = 12;
constexpr std::uint8_t kCutMark = 175;  // »

template <std::size_t Capacity>
void PutText(std::uint16_t* cells, std::uint16_t attr, const ShortText<Capacity>& text) {
    for (std::size_t k = 0; k < text.length; ++k) cells[k] = static_cast<std::uint16_t>(attr | text.chars[k]);
}

// A number's digits in the cells that end before end; returns where they
// start.
std::uint16_t* PutNumberBefore(std::uint16_t* end, std::uint16_t attr, unsigned value) {
    do {
        *--end = static_cast<std::uint16_t>(attr | ('0' + value % 10));
        value /= 10;
    } while (value != 0);
    return end;
}

void PutField(std::uint16_t* cells, std::int16_t i, std::uint16_t attr, std::uint16_t blank) {
    for (std::uint8_t k = 0; k < kFieldCells; ++k) cells[k] = blank;
    const TableField field = ShownFieldAt(i);
    const std::size_t name_length = field.name.length < kNameRoom ? field.name.length : kNameRoom;
    for (std::size_t k = 0; k < name_length; ++k) cells[k] = static_cast<std::uint16_t>(attr | field.name.chars[k]);
    if (field.name.length > kNameRoom) cells[kNameRoom - 1] = static_cast<std::uint16_t>(attr | kCutMark);
    if (field.flags != 0) PutText(cells + kFlagsOffset, attr, FieldFlagsText(field.flags));
    cells[kTypeOffset] = static_cast<std::uint16_t>(attr | field.type);
    // Right-justified in three cells, the blanks in front in the items' pair.
    for (std::size_t k = 0; k < 3; ++k) cells[kLengthOffset + k] = static_cast<std::uint16_t>(attr | ' ');
    PutNumberBefore(cells + kLengthOffset + 3, attr, field.length);
    const std::size_t decimals_digits = field.decimals >= 100 ? 3 : field.decimals >= 10 ? 2 : 1;
    PutNumberBefore(cells + kDecimalsOffset + decimals_digits, attr, field.decimals);
}

// The field rows of places from to 31 blank in the frame pair again, as on
// a fresh listing screen: the rows a last page leaves without a field.
void ClearPlaces(FieldPage& page, std::int16_t from, std::uint16_t blank) {
    for (std::int16_t k = from; k < kFieldsPerPage; ++k) {
        std::uint16_t* cells = FieldCellsAt(page, k);
        for (std::uint8_t c = 0; c < kFieldCells; ++c) cells[c] = blank;
    }
}

// The page prompt: waits for one key press. Esc or Ctrl-C ends the run;
// any other key lets the next page be shown. When no key can come (the
// keys piped in are used up, or nobody sees the prompt) the listing goes on
// by itself to its last page, as a pager whose output is not a terminal
// does.
//
// Once no key can come, the prompt may stay on row 25 for the next page's
// prompt (keep): then it is neither cleared nor written again. Clearing the
// row and writing the prompt leaves the row the same whatever it held, so
// after the first prompt's clear every later prompt finds the row as the
// one before left it; only the prompt before the last page clears it.
// Returns whether the prompt stays.
// Whether the table's findings are still to be shown: set when its
// listing starts, cleared once they are on the screen.
bool findings_pending = false;

void WriteFindings(std::int16_t place);

bool PagePrompt(bool prompt_stands, bool keep) {
    static constexpr ShortText<> kPrompt = "Any Key to Continue [ESC to Quit]";
    if (!prompt_stands) WriteCentred(1, 80, 25, ActiveScheme.data.fg, ActiveScheme.data.bg, kPrompt);
    const std::uint8_t key = ReadKey();
    if (key == kKeyExtended) ReadKey();  // the scan code belongs to the same key press
    if (keep && KeysRanOut()) return true;
    GotoXY(1, 25);
    ClearToLineEnd();
    if ((key == kKeyEsc || key == kKeyCtrlC) && !KeysRanOut()) {
        // A table that is not whole says so also when its listing is ended
        // early: its findings, on a page of their own, are the screen left.
        if (findings_pending) {
            ShowSummary();
            WriteFindings(1);
        }
        CloseFile(TableFile);  // its status is not examined
        QuitProgram();
    }
    return false;
}

// The pages of fields 1 to listed (1 or more), each made in memory over
// the field rows ShowSummary drew and then moved to the screen, with a
// prompt between them.
void ListPages(std::int16_t listed) {
    const ColourPair frame = ActiveScheme.frame;
    const ColourPair data = ActiveScheme.data;
    const auto blank = static_cast<std::uint16_t>(MakeAttr(frame.fg, frame.bg) << 8 | ' ');
    const auto attr = static_cast<std::uint16_t>(MakeAttr(data.fg, data.bg) << 8);
    FieldPage page;
    CopyFromScreen(PageOnScreen(), reinterpret_cast<std::uint8_t*>(page.cells), kPageCells);
    bool prompt_stands = false;
    for (std::int16_t first = 1; first <= listed; first = static_cast<std::int16_t>(first + kFieldsPerPage)) {
        if (first > 1) {
            // Kept from the second prompt on, up to the one before the last page.
            const bool keep = first > 1 + kFieldsPerPage && listed - first >= kFieldsPerPage;
            prompt_stands = PagePrompt(prompt_stands, keep);
            DisplayNewPage();  // a page of fields like the one before is shown all the same
        }
        const std::int16_t left = static_cast<std::int16_t>(listed - first + 1);
        const std::int16_t on_page = left < kFieldsPerPage ? left : kFieldsPerPage;
        std::uint16_t* cells = FieldCellsAt(page, 0);
        for (std::int16_t k = 0; k < on_page; ++k) {
            if (k == kFieldsPerColumn) cells = FieldCellsAt(page, k);
            PutField(cells, static_cast<std::int16_t>(first + k), attr, blank);
            cells += kScreenColumns;
        }
        if (first > 1) ClearPlaces(page, on_page, blank);  // the first page's rows are all fresh
        CopyToScreen(reinterpret_cast<const std::uint8_t*>(page.cells), PageOnScreen(), kPageCells);
    }
}

// The findings in the field rows after the last field listed, on the page
// where the listing ends, one a row; where they do not all fit, the last
// row counts the rest. A listing that fills its page whole puts them on a
// page of their own, after the prompt, and so does one that leaves a
// single row for more than one finding (it would show only their count).
[[gnu::cold]] void ShowFindings(std::int16_t listed) {
    std::int16_t place = static_cast<std::int16_t>(listed + 1);
    const int on_last_page = listed % kFieldsPerPage;
    const bool page_full = listed >= kFieldsPerPage && on_last_page == 0;
    const bool only_a_count = on_last_page == kFieldsPerPage - 1 && Findings.total > 1;
    if (page_full || only_a_count) {
        PagePrompt(false, false);
        ShowSummary();
        place = 1;
    }
    WriteFindings(place);
}

// The findings in the field rows from place on, one a row; where they do
// not all fit, the last row counts the rest.
void WriteFindings(std::int16_t place) {
    findings_pending = false;
    const int room = kFieldsPerPage - (place - 1) % kFieldsPerPage;
    const int total = Findings.total;
    const int shown = total <= room ? total : room - 1;
    for (int k = 0; k < shown; ++k) {
        const Place at = PlaceOf(static_cast<std::int16_t>(place + k));
        Write(at.column, at.row, Findings.kept[k].text);
    }
    if (shown < total) {
        ShortText<> rest = NumberText(total - shown);
        Append(rest, " more findings");
        const Place at = PlaceOf(static_cast<std::int16_t>(place + shown));
        Write(at.column, at.row, rest);
    }
}

}  // namespace

void ListFields() {
    findings_pending = Findings.total > 0;
    ShowSummary();
    const std::int16_t listed = FieldsListed();
    if (listed >= 1) ListPages(listed);
    if (Findings.total > 0) ShowFindings(listed);
}

void TablePrompt() { (void)PagePrompt(false, false); }
