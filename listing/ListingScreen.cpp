// The listing screen: the frame with its rules, divider and junctions, the
// labels and headings, and the file summary over them. ShowSummary repaints
// rows 1 to 24 whole; row 25 belongs to the page prompt.
#include "listing/ListingScreen.h"

#include <cstdint>

#include "platform/pc/Display.h"
#include "run/ColourScheme.h"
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

// The summary rows on the listing: the path row, the rule under it, the
// summary row.
constexpr std::uint8_t kPathRow = 2;
constexpr std::uint8_t kSummaryRule = 3;
constexpr std::uint8_t kSummaryRow = 4;

// A label of the summary rows, by its column and row on the listing.
struct SummaryLabel {
    std::uint8_t column;
    std::uint8_t row;
    const char* text;
};
constexpr SummaryLabel kSummaryLabels[] = {
    {3, kPathRow, "File :"},        {3, kSummaryRow, "Fields :"},         {17, kSummaryRow, "Records :"},
    {39, kSummaryRow, "Record Length :"}, {60, kSummaryRow, "Updated :"},
};

// Where each value starts on the listing (the path runs to the frame's
// inside edge).
constexpr std::uint8_t kPathColumn = 10;
constexpr std::uint8_t kFieldsColumn = 12;
constexpr std::uint8_t kRecordsColumn = 27;
constexpr std::uint8_t kLengthColumn = 55;
constexpr std::uint8_t kDateColumn = 70;

ShortText<> Glyph(std::uint8_t ch) {
    ShortText<> text;
    AppendChar(text, ch);
    return text;
}

void Write(std::uint16_t column, std::uint16_t row, ColourPair pair, const ShortText<>& text) {
    WriteAt(column, row, pair.fg, pair.bg, text);
}

// A single rule across the inside of a frame from left to right, joined to
// its double sides.
void DrawRule(ColourPair frame, std::uint8_t left, std::uint8_t right, std::uint8_t row) {
    DrawHLine(left + 1, right - 1, row, frame.fg, frame.bg, kLineSingle);
    Write(left, row, frame, Glyph(kRuleLeft));
    Write(right, row, frame, Glyph(kRuleRight));
}

void DrawRule(std::uint8_t row) { DrawRule(ActiveScheme.frame, 1, 80, row); }

// Writes text at column and row unless it would reach the right side.
void WriteInside(std::uint16_t column, std::uint16_t row, std::uint8_t right, ColourPair pair,
                 const ShortText<>& text) {
    if (column + text.length > right) return;
    Write(column, row, pair, text);
}

// A value right-aligned in its width. A longer text still shows whole when
// it fits the blank room behind the value; only one too wide even for that
// is cut to the width.
ShortText<> FittedValue(ShortText<> text, std::uint8_t width, std::uint8_t room) {
    if (text.length > width && text.length <= room) return text;
    return RightJustify(text, width, ' ');
}

// The path as it fits in room cells: a longer one keeps its end, behind
// three dots.
ShortText<> PathShown(const ShortText<>& path_end, std::uint16_t cut, std::uint8_t room) {
    if (cut + path_end.length <= room) return path_end;
    ShortText<> shown = "...";
    const std::uint8_t tail = room - 3;
    Append(shown, TextFromBytes<255>(path_end.chars + path_end.length - tail, tail));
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
                                               : ShortText<>(NumberText(1900 + header.year));
    ShortText<> date = FittedValue(NumberText(header.month), 2, 3);
    Append(date, "/");
    Append(date, FittedValue(NumberText(header.day), 2, 3));
    Append(date, "/");
    Append(date, year);
    if (date.length > kDateRoom) return "bad date";
    return date;
}

}  // namespace

namespace {

// One item of the summary row: a label or a value, the cells it takes on
// the listing.
struct RowItem {
    ShortText<> text;
    int start;
    ColourPair pair;
};

// Moves the summary row's items apart where one touches the next (a wide
// value written where its place has it): from the right, each item ends a
// blank before the next one begins and no later than column last; then
// from the left, each begins a blank after the one before (column 3 the
// first). Items that have room stay where they are.
void SpreadRow(RowItem* items, int count, int last) {
    int limit = last;
    for (int k = count - 1; k >= 0; --k) {
        const int end = items[k].start + items[k].text.length - 1;
        if (end > limit) items[k].start = limit - items[k].text.length + 1;
        limit = items[k].start - 2;
    }
    int first = 3;
    for (int k = 0; k < count; ++k) {
        if (items[k].start < first) items[k].start = first;
        first = items[k].start + items[k].text.length + 1;
    }
}

// The table's dialect as the path row names it, with its memo file's kind
// where it has one: "FoxPro 2 (.FPT memo)". Nothing for a dBASE III table.
ShortText<> DialectShown() {
    const TableDialect dialect = DialectOfTable();
    if (!dialect.named || dialect.name == nullptr) return ShortText<>();
    ShortText<> text = dialect.name;
    if (dialect.memo != MemoKind::kNone) {
        Append(text, " (");
        Append(text, MemoExtension(dialect.memo));
        Append(text, " memo)");
    }
    return text;
}

}  // namespace

void DrawSummaryBox(const ColourSet& colours, std::uint8_t left, std::uint8_t top, std::uint8_t right,
                    std::uint8_t bottom, const SummaryShown& shown) {
    const ColourPair frame = colours.frame;
    const int dx = left - 1;
    const int dy = top - 1;
    const auto at_row = [dy](std::uint8_t row) { return static_cast<std::uint8_t>(row + dy); };
    const auto at_column = [dx](int column) { return static_cast<std::uint8_t>(column + dx); };

    DrawFilledBox(left, top, right, bottom, frame.fg, frame.bg, kBoxDoubleSides);
    DrawRule(frame, left, right, at_row(kSummaryRule));
    const SummaryLabel& path_label = kSummaryLabels[0];
    WriteInside(at_column(path_label.column), at_row(path_label.row), right, colours.label, path_label.text);

    const ColourPair data = colours.data;
    const std::uint8_t path_column = at_column(kPathColumn);
    // The dialect at the path row's end, a blank before the frame; the path
    // keeps the room before it, a blank between.
    std::uint8_t path_room = static_cast<std::uint8_t>(right - path_column);
    if (shown.dialect.length > 0 && shown.dialect.length + 2 < path_room) {
        const auto dialect_column = static_cast<std::uint8_t>(right - 1 - shown.dialect.length);
        WriteInside(dialect_column, at_row(kPathRow), right, data, shown.dialect);
        path_room = static_cast<std::uint8_t>(dialect_column - 1 - path_column);
    }
    WriteInside(path_column, at_row(kPathRow), right, data, PathShown(shown.path, shown.path_cut, path_room));

    // Each value starts where its width puts it; one that needs more cells
    // grows to the right into the blanks before the next label, and where
    // those are too few its neighbours move.
    const ColourPair label = colours.label;
    RowItem items[] = {
        {kSummaryLabels[1].text, kSummaryLabels[1].column, label},
        {FittedValue(NumberText(shown.field_count), 3, 4), kFieldsColumn, data},
        {kSummaryLabels[2].text, kSummaryLabels[2].column, label},
        {FittedValue(CountText(shown.record_count), 10, 10), kRecordsColumn, data},
        {kSummaryLabels[3].text, kSummaryLabels[3].column, label},
        {FittedValue(NumberText(shown.record_length), 3, 5), kLengthColumn, data},
        {kSummaryLabels[4].text, kSummaryLabels[4].column, label},
        {shown.date, kDateColumn, data},
    };
    constexpr int kItems = sizeof items / sizeof items[0];
    SpreadRow(items, kItems, 79);
    const std::uint8_t row = at_row(kSummaryRow);
    for (const RowItem& item : items) WriteInside(at_column(item.start), row, right, item.pair, item.text);
}

namespace {

// The two columns of field rows, inside the frame and the divider.
constexpr std::uint8_t kFieldRowsBottom = 23;
constexpr std::uint8_t kDividerLeft = 40;
constexpr std::uint8_t kDividerRight = 41;

bool AnyFieldFlags() {
    if (FieldTable.layout != DescriptorLayout::kBytes32Backlink) return false;
    const std::int16_t listed = FieldsListed();
    for (std::int16_t i = 1; i <= listed; ++i) {
        if (FieldTable.fields[i].flags != 0) return true;
    }
    return false;
}

// The frame below the summary: the rules round the column headings, the
// headings, and the divider between the two columns with its junctions.
void DrawColumnFrame() {
    const ColourPair frame = ActiveScheme.frame;
    const ColourPair label = ActiveScheme.label;
    DrawRule(5);
    DrawRule(7);

    // A table whose fields carry Visual FoxPro's flags has them headed.
    const ShortText<> heading = AnyFieldFlags() ? "Field Name  Flags       Type Len Dec"
                                                : "Field Name              Type Len Dec";
    Write(3, 6, label, heading);
    Write(43, 6, label, heading);

    DrawVLine(kDividerLeft, 5, kFieldRowsBottom, frame.fg, frame.bg, kLineDouble);
    Write(kDividerLeft, 5, frame, Glyph(kDividerTop));
    Write(kDividerLeft, 24, frame, Glyph(kDividerFoot));
    DrawVLine(kDividerRight, 6, kFieldRowsBottom, frame.fg, frame.bg, kLineDouble);
    Write(kDividerRight, 5, frame, Glyph(kDividerTop));
    Write(kDividerRight, 24, frame, Glyph(kDividerFoot));
    Write(kDividerLeft, 7, frame, Glyph(kDividerCross));
    Write(kDividerRight, 7, frame, Glyph(kDividerCross));
}

}  // namespace

void ShowSummary() {
    DisplayNewPage();
    SummaryShown shown;
    const PathText& path = DisplayPath;
    const std::size_t kept = path.length < 255 ? path.length : 255;
    shown.path = TextFromBytes<255>(path.chars + path.length - kept, kept);
    shown.path_cut = static_cast<std::uint16_t>(path.length - kept);
    shown.field_count = FieldTable.field_count;
    shown.record_count = RecordCount();
    shown.record_length = RecordLength();
    shown.date = DateShown();
    shown.dialect = DialectShown();
    DrawSummaryBox(ColourSet{ActiveScheme.frame, ActiveScheme.data, ActiveScheme.label}, 1, 1, 80, 24, shown);
    DrawColumnFrame();
}

ShortText<> FieldFlagsText(std::uint8_t flags) {
    struct FlagWord {
        std::uint8_t bit;
        const char* word;
        char initial;
    };
    const bool auto_increment = (flags & kFieldFlagAutoIncrement) != 0;
    const FlagWord words[] = {
        {kFieldFlagSystem, "sys", 'S'},
        {kFieldFlagNull, "null", 'N'},
        {static_cast<std::uint8_t>(auto_increment ? 0 : kFieldFlagBinary), "bin", 'B'},
        {kFieldFlagAutoIncrement, "auto", 'A'},
    };
    constexpr std::size_t kRoom = 12;
    ShortText<> text;
    ShortText<> initials;
    for (const FlagWord& word : words) {
        if ((flags & word.bit) == 0) continue;
        if (text.length > 0) Append(text, " ");
        Append(text, word.word);
        AppendChar(initials, static_cast<std::uint8_t>(word.initial));
    }
    return text.length <= kRoom ? text : initials;
}
