// The decimal text of a 32-bit number, signed or a count.
#include "screen/NumberText.h"

namespace {

ShortText<11> DigitsWithSign(std::uint32_t magnitude, bool negative) {

    // The digits from the last one back, then the sign in front of them.
    constexpr std::size_t kEnd = ShortText<11>::capacity;
    std::uint8_t chars[kEnd];
    std::size_t first = kEnd;
    do {
        chars[--first] = static_cast<std::uint8_t>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) chars[--first] = '-';
    return TextFromBytes<kEnd>(chars + first, kEnd - first);
}

}  // namespace

ShortText<11> NumberText(std::int32_t value) {
    // The magnitude as an unsigned number, so that -2147483648 keeps all its digits.
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) magnitude = 0u - magnitude;
    return DigitsWithSign(magnitude, value < 0);
}

ShortText<11> CountText(std::uint32_t value) { return DigitsWithSign(value, false); }
