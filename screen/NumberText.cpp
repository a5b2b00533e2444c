// The decimal text of a 32-bit signed number.
#include "screen/NumberText.h"

ShortText<> NumberText(std::int32_t value) {
    // The magnitude as an unsigned number, so that -2147483648 keeps all its digits.
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) magnitude = 0u - magnitude;

    std::uint8_t digits[10];
    std::uint8_t count = 0;
    do {
        digits[count++] = static_cast<std::uint8_t>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);

    ShortText<> text;
    if (value < 0) AppendChar(text, '-');
    while (count != 0) AppendChar(text, digits[--count]);
    return text;
}
