// Windows of the screen: the range check, then the attributes and the
// characters row by row.
#include "screen/Window.h"

#include "platform/dos/Dos.h"
#include "screen/CellOutput.h"
#include "screen/Drawing.h"
#include "screen/TextShaping.h"

namespace {

constexpr std::uint8_t kRangeError = 201;  // the run time's range check

}  // namespace

void PaintAttrRect(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                   std::uint8_t fg, std::uint8_t bg) {
    const std::uint8_t attr = MakeAttr(fg, bg);
    const auto width = static_cast<std::int16_t>(x2 - x1 + 1);
    if (width < 0 || width > 255) RunTimeError(kRangeError);
    if (y1 > y2) return;
    for (std::uint16_t y = y1; y <= y2; ++y) {
        PutAttrs(x1, static_cast<std::uint8_t>(y), attr, static_cast<std::uint16_t>(width));
    }
}

void ClearWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                 std::uint8_t fg, std::uint8_t bg, std::uint8_t ch) {
    PaintAttrRect(x1, y1, x2, y2, fg, bg);
    const ShortText<> line = RepeatChar(static_cast<std::uint8_t>(x2 - x1 + 1), ch);
    if (y1 > y2) return;
    for (std::uint16_t y = y1; y <= y2; ++y) PutChars(x1, static_cast<std::uint8_t>(y), line);
}
