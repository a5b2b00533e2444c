// Text shaping: case copies by fixed byte ranges, runs of one character and
// texts fitted into a width. Each makes one pass into its result.
#include "screen/TextShaping.h"

#include "platform/dos/AsciiText.h"

namespace {

// The shape shared by the three justifications: a text that does not fit
// keeps its first width characters; otherwise before fill characters, the
// text, and the rest of the spare room in fill characters.
ShortText<> Justify(const std::uint8_t* chars, std::uint8_t length, std::uint8_t width, std::uint8_t fill,
                    std::uint8_t before) {
    ShortText<> result;
    if (width <= length) {
        for (std::uint8_t i = 0; i < width; ++i) result.chars[i] = chars[i];
        result.length = width;
        return result;
    }
    std::uint8_t at = 0;
    for (std::uint8_t i = 0; i < before; ++i) result.chars[at++] = fill;
    for (std::uint8_t i = 0; i < length; ++i) result.chars[at++] = chars[i];
    while (at < width) result.chars[at++] = fill;
    result.length = width;
    return result;
}

std::uint8_t Spare(std::uint8_t length, std::uint8_t width) {
    return width > length ? static_cast<std::uint8_t>(width - length) : 0;
}

}  // namespace

ShortText<> UpperCopy(ShortText<> text) {
    for (std::uint8_t i = 0; i < text.length; ++i) text.chars[i] = UpperAscii(text.chars[i]);
    return text;
}

ShortText<> LowerCopy(ShortText<> text) {
    for (std::uint8_t i = 0; i < text.length; ++i) text.chars[i] = LowerAscii(text.chars[i]);
    return text;
}

ShortText<> RepeatChar(std::uint8_t count, std::uint8_t ch) {
    ShortText<> run;
    for (std::uint8_t i = 0; i < count; ++i) run.chars[i] = ch;
    run.length = count;
    return run;
}

ShortText<> RightJustify(const ShortText<>& text, std::uint8_t width, std::uint8_t fill) {
    return RightJustify(text.chars, text.length, width, fill);
}

ShortText<> RightJustify(const std::uint8_t* chars, std::uint8_t length, std::uint8_t width, std::uint8_t fill) {
    return Justify(chars, length, width, fill, Spare(length, width));
}

ShortText<> LeftJustify(const ShortText<>& text, std::uint8_t width, std::uint8_t fill) {
    return Justify(text.chars, text.length, width, fill, 0);
}

ShortText<> CentreJustify(const ShortText<>& text, std::uint8_t width, std::uint8_t fill) {
    return Justify(text.chars, text.length, width, fill, static_cast<std::uint8_t>(Spare(text.length, width) / 2));
}
