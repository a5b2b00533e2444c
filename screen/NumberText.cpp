// The decimal text of a 32-bit signed number.
#include "screen/NumberText.h"

#include "platform/dos/AsciiText.h"

ShortText<> NumberText(std::int32_t value) {
    // The magnitude as an unsigned number, so that -2147483648 keeps all its digits.
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) magnitude = 0u - magnitude;

    char digits[kMaxDecimalDigits];
    const std::size_t count = DecimalDigits(magnitude, digits);

    ShortText<> text;
    if (value < 0) AppendChar(text, '-');
    for (std::size_t i = 0; i < count; ++i) AppendChar(text, static_cast<std::uint8_t>(digits[i]));
    return text;
}
