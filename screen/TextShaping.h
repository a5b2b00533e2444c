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
ShortText<> LeftJustify(const ShortText<>& text, std::uint8_t width, std::uint8_t fill);
ShortText<> CentreJustify(const ShortText<>& text, std::uint8_t width, std::uint8_t fill);
