// The drawing layer: every piece is a run of one attribute handed to
// PutText; runs of one character come from RepeatChar.
#include "screen/Drawing.h"

#include "screen/CellOutput.h"
#include "screen/TextShaping.h"

namespace {

// The six characters a box is drawn from.
struct BoxGlyphs {
    // The rows of kBoxStyles and the list GlyphsFor returns fill these members by position, so
    // their order must stay the same in all three places.
    std::uint8_t top_left;
    std::uint8_t top_right;
    std::uint8_t bottom_left;
    std::uint8_t bottom_right;
    std::uint8_t horizontal;
    std::uint8_t vertical;
};

// Styles 0 to 4: blanks, single, double, double verticals with single
// horizontals, single verticals with double horizontals.
constexpr BoxGlyphs kBoxStyles[] = {
    {32, 32, 32, 32, 32, 32},
    {218, 191, 192, 217, 196, 179},
    {201, 187, 200, 188, 205, 186},
    {214, 183, 211, 189, 196, 186},
    {213, 184, 212, 190, 205, 179},
};
// Taken from the table, so a row added there becomes a style of its own and no longer draws as a
// plain character.
constexpr std::uint16_t kBoxStyleCount = sizeof kBoxStyles / sizeof kBoxStyles[0];

// Any other style, compared as the whole word, draws in the character of its low byte.
BoxGlyphs GlyphsFor(std::uint16_t style) {
    // Style 2 is the double frame, but 0102h is 258, not below 5, and so draws in character 2.
    if (style < kBoxStyleCount) return kBoxStyles[style];
    const auto ch = static_cast<std::uint8_t>(style & 0xFF);
    return {ch, ch, ch, ch, ch, ch};
}

std::uint8_t Low(std::int32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

// A run of count copies of ch at (x, y); a count of 0 or less draws nothing.
void PutRun(std::int32_t x, std::int32_t y, std::uint8_t attr, std::int32_t count, std::uint8_t ch) {
    // The test comes before Low cuts the count to a byte: a count of -1 would otherwise become 255
    // cells.
    if (count <= 0) return;
    PutText(Low(x), Low(y), attr, RepeatChar(Low(count), ch));
}

void PutOne(std::int32_t x, std::int32_t y, std::uint8_t attr, std::uint8_t ch) {
    PutRun(x, y, attr, 1, ch);
}

}  // namespace

// The foreground belongs in 0 to 15, since higher bits would mix into the background's. Foreground
// 14 on background 1 gives 1Eh.
std::uint8_t MakeAttr(std::uint8_t fg, std::uint8_t bg) {
    return static_cast<std::uint8_t>(fg | (bg << 4));
}

void FillRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint16_t fg,
              std::uint16_t bg) {
    const std::uint8_t attr = MakeAttr(Low(fg), Low(bg));
    // PutText goes on into the next row after column 80, so a wider rectangle would spill onto the
    // left edge of the row below.
    if (x2 > 80) x2 = 80;
    if (y1 > y2) return;
    // Zero or negative when x1 lies right of x2, and PutRun then draws nothing.
    const std::int32_t width = x2 - x1 + 1;
    for (std::int32_t y = y1; y <= y2; ++y) PutRun(x1, y, attr, width, ' ');
}

void DrawBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint16_t fg,
             std::uint16_t bg, std::uint16_t style) {
    const BoxGlyphs glyphs = GlyphsFor(style);
    const std::uint8_t attr = MakeAttr(Low(fg), Low(bg));
    // The cells between the corners: columns 10 and 20 leave 9, from 11 to 19. Corners side by
    // side leave 0, and the horizontal runs are skipped.
    const std::int32_t edge = x2 - x1 - 1;

    PutOne(x1, y1, attr, glyphs.top_left);
    PutRun(x1 + 1, y1, attr, edge, glyphs.horizontal);
    PutOne(x2, y1, attr, glyphs.top_right);
    // The corner rows are left out; a box of one or two rows has no sides to draw.
    for (std::int32_t y = y1 + 1; y <= y2 - 1; ++y) {
        PutOne(x1, y, attr, glyphs.vertical);
        PutOne(x2, y, attr, glyphs.vertical);
    }
    PutOne(x1, y2, attr, glyphs.bottom_left);
    PutRun(x1 + 1, y2, attr, edge, glyphs.horizontal);
    PutOne(x2, y2, attr, glyphs.bottom_right);
}

void DrawFilledBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                   std::uint16_t fg, std::uint16_t bg, std::uint16_t style) {
    DrawBox(x1, y1, x2, y2, fg, bg, style);
    // The inside is one cell in from the frame on each side. For a box two columns wide its width
    // comes to 0, so the frame is left untouched.
    FillRect(static_cast<std::int16_t>(x1 + 1), static_cast<std::int16_t>(y1 + 1),
             static_cast<std::int16_t>(x2 - 1), static_cast<std::int16_t>(y2 - 1), fg, bg);
}

void DrawHLine(std::uint8_t x1, std::uint8_t x2, std::uint8_t row, std::uint8_t fg, std::uint8_t bg,
               std::uint8_t style) {
    // Styles 2 and 4 are the ones with double horizontals in kBoxStyles; any other style, 0
    // included, gives a single line.
    const std::uint8_t ch = (style == 2 || style == 4) ? 205 : 196;
    const std::uint8_t attr = MakeAttr(fg, bg);
    const std::int32_t left = x1 < x2 ? x1 : x2;
    const std::int32_t right = x1 < x2 ? x2 : x1;
    PutRun(left, row, attr, right - left + 1, ch);
}

void DrawVLine(std::uint8_t column, std::uint8_t y1, std::uint8_t y2, std::uint8_t fg,
               std::uint8_t bg, std::uint8_t style) {
    // Here the double ones are 2 and 3, the styles with double verticals.
    const std::uint8_t ch = (style == 2 || style == 3) ? 186 : 179;
    const std::uint8_t attr = MakeAttr(fg, bg);
    // The ends may come in either order, and equal ends draw one cell.
    const std::int32_t top = y1 < y2 ? y1 : y2;
    const std::int32_t bottom = y1 < y2 ? y2 : y1;
    for (std::int32_t y = top; y <= bottom; ++y) PutOne(column, y, attr, ch);
}

void WriteAt(std::uint16_t column, std::uint16_t row, std::uint16_t fg, std::uint16_t bg,
             const ShortText<>& text) {
    PutText(Low(column), Low(row), MakeAttr(Low(fg), Low(bg)), text);
}

void WriteCentred(std::uint8_t left, std::uint8_t right, std::uint8_t row, std::uint8_t fg,
                  std::uint8_t bg, const ShortText<>& text) {
    const auto width = static_cast<std::int16_t>(right - left + 1);
    std::int32_t start = left;
    // An odd spare cell goes to the right: 11 characters in columns 1 to 80 leave 69, so the text
    // starts at 1 + 34 = 35. A text as wide as the space or wider starts at left and is not cut at
    // right.
    if (text.length < width) start = left + (width - text.length) / 2;
    WriteAt(static_cast<std::uint16_t>(start), row, fg, bg, text);
}
