// The listing screen: the frame with its rules, divider and junctions, the
// labels and headings, and the file summary over them. Every call repaints
// rows 1 to 24 whole; row 25 belongs to the page prompt.
#include "listing/ListingScreen.h"

#include <cstdint>

#include "driver/spine/ColourScheme.h"
#include "screen/Drawing.h"
#include "screen/NumberText.h"
#include "screen/TextShaping.h"
#include "table/DbfStructure.h"

namespace {

// Box and line characters of code page 437.
constexpr std::uint8_t kRuleLeft = 199;      // ╟
constexpr std::uint8_t kRuleRight = 182;     // ╢
constexpr std::uint8_t kDividerTop = 210;    // ╥
constexpr std::uint8_t kDividerCross = 215;  // ╫
constexpr std::uint8_t kDividerFoot = 208;   // ╨

constexpr std::uint16_t kBoxDoubleSides = 3;  // double verticals, single horizontals
constexpr std::uint8_t kLineSingle = 1;
constexpr std::uint8_t kLineDouble = 2;

// The path runs from column 10 to the frame's inside edge at column 79.
constexpr std::uint8_t kPathColumn = 10;
constexpr std::uint8_t kPathRoom = 70;

ShortText<> Glyph(std::uint8_t ch) {
    ShortText<> text;
    AppendChar(text, ch);
    return text;
}

void Write(std::uint16_t column, std::uint16_t row, ColourPair pair, const ShortText<>& text) {
    WriteAt(column, row, pair.fg, pair.bg, text);
}

// A single rule across the inside of the frame, joined to its double sides.
void DrawRule(std::uint8_t row) {
    const ColourPair frame = ActiveScheme.frame;
    DrawHLine(2, 79, row, frame.fg, frame.bg, kLineSingle);
    Write(1, row, frame, Glyph(kRuleLeft));
    Write(80, row, frame, Glyph(kRuleRight));
}

// A value right-aligned in its width. A longer text still shows whole when
// it fits the blank room behind the value; only one too wide even for that
// is cut to the width.
ShortText<> FittedValue(ShortText<> text, std::uint8_t width, std::uint8_t room) {
    if (text.length > width && text.length <= room) return text;
    return RightJustify(text, width, ' ');
}

// The path as it fits between column 10 and the frame: a longer one keeps
// its end, behind three dots.
ShortText<> PathShown() {
    const PathText& path = DisplayPath;
    if (path.length <= kPathRoom) return ShortPart<255>(path);
    ShortText<> shown = "...";
    const std::uint8_t tail = kPathRoom - 3;
    Append(shown, SubText(path, path.length - tail, tail));
    return shown;
}

// The date of the last update in columns 70 to 79: month and day in two
// cells each, the year as its two digits for a year byte below 100 (a
// table of the 1900s) and as 1900 plus the byte, four digits, for one of
// 100 or more. A month or day of 100 or more (only a damaged header holds
// one) shows whole while the date fits its ten cells; where it does not,
// the date shows as damaged rather than as some other number.
constexpr std::uint8_t kDateRoom = 10;

ShortText<> DateShown() {
    const DbfHeader& header = FieldTable.header;
    const ShortText<> year = header.year < 100 ? RightJustify(NumberText(header.year), 2, ' ')
                                               : NumberText(1900 + header.year);
    ShortText<> date = FittedValue(NumberText(header.month), 2, 3);
    Append(date, "/");
    Append(date, FittedValue(NumberText(header.day), 2, 3));
    Append(date, "/");
    Append(date, year);
    if (date.length > kDateRoom) return "bad date";
    return date;
}

}  // namespace

void DrawListingFrame() {
    const ColourPair frame = ActiveScheme.frame;
    const ColourPair label = ActiveScheme.label;

    DrawFilledBox(1, 1, 80, 24, frame.fg, frame.bg, kBoxDoubleSides);
    DrawRule(3);
    Write(3, 2, label, "File :");
    DrawRule(5);
    Write(3, 4, label, "Fields :");
    Write(17, 4, label, "Records :");
    Write(39, 4, label, "Record Length :");
    Write(60, 4, label, "Updated :");
    DrawRule(7);

    const ShortText<> heading = "Field Name              Type Len Dec";
    Write(3, 6, label, heading);
    Write(43, 6, label, heading);

    DrawVLine(40, 5, 23, frame.fg, frame.bg, kLineDouble);
    Write(40, 5, frame, Glyph(kDividerTop));
    Write(40, 24, frame, Glyph(kDividerFoot));
    DrawVLine(41, 6, 23, frame.fg, frame.bg, kLineDouble);
    Write(41, 5, frame, Glyph(kDividerTop));
    Write(41, 24, frame, Glyph(kDividerFoot));
    Write(40, 7, frame, Glyph(kDividerCross));
    Write(41, 7, frame, Glyph(kDividerCross));
}

void ShowSummary() {
    const ColourPair data = ActiveScheme.data;

    DrawListingFrame();
    Write(kPathColumn, 2, data, PathShown());
    // Each value starts where its width puts it; one that needs more cells
    // grows to the right into the blanks before the next label.
    Write(70, 4, data, DateShown());                                    // up to column 79
    Write(27, 4, data, FittedValue(NumberText(RecordCount()), 10, 11));  // up to column 37
    Write(55, 4, data, FittedValue(NumberText(RecordLength()), 3, 5));   // up to column 59
    Write(12, 4, data, FittedValue(NumberText(FieldTable.field_count), 3, 5));  // up to 16
}
