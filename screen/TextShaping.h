// Text shaping: upper- and lower-case copies, runs of one character, and
// texts fitted into a fixed width.
#pragma once

#include <cstdint>

#include "platform/dos/ShortText.h"

ShortText<> UpperCopy(ShortText<> text);  // a to z become A to Z; nothing else changes
ShortText<> LowerCopy(ShortText<> text);  // A to Z become a to z
ShortText<> RepeatChar(std::uint8_t count, std::uint8_t ch);

// Exactly width characters: a text that does not fit keeps its first width.
ShortText<> RightJustify(const ShortText<>& text, std::uint8_t width, std::uint8_t fill);
// The same for a text of another capacity (a NumberText), without a copy
// into a ShortText<> first, and for length characters at chars.
template <std::size_t Capacity>
ShortText<> RightJustify(const ShortText<Capacity>& text, std::uint8_t width, std::uint8_t fill);
ShortText<> RightJustify(const std::uint8_t* chars, std::uint8_t length, std::uint8_t width, std::uint8_t fill);
ShortText<> LeftJustify(const ShortText<>& text, std::uint8_t width, std::uint8_t fill);
ShortText<> CentreJustify(const ShortText<>& text, std::uint8_t width, std::uint8_t fill);

template <std::size_t Capacity>
ShortText<> RightJustify(const ShortText<Capacity>& text, std::uint8_t width, std::uint8_t fill) {
    return RightJustify(text.chars, text.length, width, fill);
}
