// The ASCII helpers every text of the program shares, whatever holds it
// (ShortText, a host name, a terminal's bytes): a to z upper-cased, and
// the decimal digits of a number.
#pragma once

#include <cstddef>
#include <cstdint>

// a to z become A to Z; every other byte, code page 437 letters too, stays.
constexpr std::uint8_t UpperAscii(std::uint8_t ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<std::uint8_t>(ch - 'a' + 'A') : ch;
}
constexpr char UpperAscii(char ch) {
    return static_cast<char>(UpperAscii(static_cast<std::uint8_t>(ch)));
}

// A to Z become a to z; every other byte stays.
constexpr std::uint8_t LowerAscii(std::uint8_t ch) {
    return (ch >= 'A' && ch <= 'Z') ? static_cast<std::uint8_t>(ch - 'A' + 'a') : ch;
}

inline constexpr std::size_t kMaxDecimalDigits = 20;  // of the largest 64-bit number

// The decimal digits of value, the most significant first and no sign,
// into out (room for kMaxDecimalDigits, no NUL); returns how many (at
// least 1: zero is "0").
constexpr std::size_t DecimalDigits(std::uint64_t value, char* out) {
    char reversed[kMaxDecimalDigits] = {};
    std::size_t count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (std::size_t i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
    return count;
}
