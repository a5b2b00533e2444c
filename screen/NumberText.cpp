// The decimal text of a 32-bit signed number.
#include "screen/NumberText.h"

ShortText<11> NumberText(std::int32_t value) {
    // The magnitude as an unsigned number, so that -2147483648 keeps all its digits.
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) magnitude = 0u - magnitude;

    // The digits from the last one back, then the sign in front of them.
    constexpr std::size_t kEnd = ShortText<11>::capacity;
    std::uint8_t chars[kEnd];
    std::size_t first = kEnd;
    do {
        chars[--first] = static_cast<std::uint8_t>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) chars[--first] = '-';
    return TextFromBytes<kEnd>(chars + first, kEnd - first);
}
