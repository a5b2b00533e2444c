// ShortText: the program's text type. A length byte and up to Capacity
// characters of code page 437, held in place; assigning a longer text keeps
// its first characters, so no text operation ever fails or allocates.
#pragma once

#include <cstddef>
#include <cstdint>

template <std::size_t Capacity = 255>
struct ShortText {
    static_assert(Capacity >= 1 && Capacity <= 255, "a ShortText holds 1 to 255 characters");

    std::uint8_t length = 0;            // characters in use, 0 to Capacity
    std::uint8_t chars[Capacity] = {};  // the characters; those past length are unused

    constexpr ShortText() = default;

    // From a NUL-terminated literal, cut to the capacity.
    constexpr ShortText(const char* text) {
        while (text[length] != '\0' && length < Capacity) {
            chars[length] = static_cast<std::uint8_t>(text[length]);
            ++length;
        }
    }

    // From a text of another capacity, cut to this one.
    template <std::size_t Other>
    constexpr ShortText(const ShortText<Other>& other) {
        length = other.length < Capacity ? other.length : static_cast<std::uint8_t>(Capacity);
        for (std::size_t i = 0; i < length; ++i) chars[i] = other.chars[i];
    }

    static constexpr std::size_t capacity = Capacity;
};

// A text from count bytes, cut to the capacity.
template <std::size_t Capacity = 255>
constexpr ShortText<Capacity> TextFromBytes(const void* bytes, std::size_t count) {
    ShortText<Capacity> text;
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    while (text.length < count && text.length < Capacity) {
        text.chars[text.length] = from[text.length];
        ++text.length;
    }
    return text;
}

// Appends as much of tail as fits.
template <std::size_t Capacity, std::size_t Other>
constexpr void Append(ShortText<Capacity>& text, const ShortText<Other>& tail) {
    for (std::size_t i = 0; i < tail.length && text.length < Capacity; ++i) {
        text.chars[text.length++] = tail.chars[i];
    }
}

template <std::size_t Capacity>
constexpr void Append(ShortText<Capacity>& text, const char* tail) {
    for (std::size_t i = 0; tail[i] != '\0' && text.length < Capacity; ++i) {
        text.chars[text.length++] = static_cast<std::uint8_t>(tail[i]);
    }
}

// Appends one character if it fits.
template <std::size_t Capacity>
constexpr void AppendChar(ShortText<Capacity>& text, std::uint8_t ch) {
    if (text.length < Capacity) text.chars[text.length++] = ch;
}

// The count characters from position start (0-based), or fewer at the end.
template <std::size_t Capacity>
constexpr ShortText<Capacity> SubText(const ShortText<Capacity>& text, std::size_t start,
                                      std::size_t count) {
    ShortText<Capacity> part;
    for (std::size_t i = start; i < text.length && part.length < count; ++i) {
        part.chars[part.length++] = text.chars[i];
    }
    return part;
}

template <std::size_t A, std::size_t B>
constexpr bool SameText(const ShortText<A>& a, const ShortText<B>& b) {
    if (a.length != b.length) return false;
    for (std::size_t i = 0; i < a.length; ++i) {
        if (a.chars[i] != b.chars[i]) return false;
    }
    return true;
}

// ---- LongText: whole paths ---------------------------------------------------
// The same kind of text with a 16-bit length, for what is longer than 255
// characters: whole paths and the command tail. Held in place like a
// ShortText; a longer text assigned keeps its first characters.
template <std::size_t Capacity>
struct LongText {
    static_assert(Capacity >= 256 && Capacity <= 65535, "a LongText holds 256 to 65535 characters");

    std::uint16_t length = 0;           // characters in use, 0 to Capacity
    std::uint8_t chars[Capacity] = {};  // the characters; those past length are unused

    constexpr LongText() = default;

    constexpr LongText(const char* text) {
        while (text[length] != '\0' && length < Capacity) {
            chars[length] = static_cast<std::uint8_t>(text[length]);
            ++length;
        }
    }

    template <std::size_t Other>
    constexpr LongText(const ShortText<Other>& other) {
        length = other.length;  // a ShortText always fits
        for (std::size_t i = 0; i < length; ++i) chars[i] = other.chars[i];
    }

    template <std::size_t Other>
    constexpr LongText(const LongText<Other>& other) {
        length = other.length < Capacity ? other.length : static_cast<std::uint16_t>(Capacity);
        for (std::size_t i = 0; i < length; ++i) chars[i] = other.chars[i];
    }

    static constexpr std::size_t capacity = Capacity;
};

// The longest path the host takes: 4095 bytes and the NUL behind them.
inline constexpr std::size_t kPathMost = 4095;

// A whole DOS path. It holds one character more than a path may have, so
// that a path too long for the host is seen to be too long instead of
// being cut into another path.
using PathText = LongText<kPathMost + 1>;

template <std::size_t Capacity>
constexpr bool TooLongForPath(const LongText<Capacity>& text) {
    return text.length > kPathMost;
}

// The first Capacity characters of a long text.
template <std::size_t Capacity, std::size_t Other>
constexpr ShortText<Capacity> ShortPart(const LongText<Other>& text) {
    return TextFromBytes<Capacity>(text.chars, text.length);
}

template <std::size_t Capacity>
constexpr LongText<Capacity> LongFromBytes(const void* bytes, std::size_t count) {
    LongText<Capacity> text;
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    while (text.length < count && text.length < Capacity) {
        text.chars[text.length] = from[text.length];
        ++text.length;
    }
    return text;
}

template <std::size_t Capacity, std::size_t Other>
constexpr void Append(LongText<Capacity>& text, const ShortText<Other>& tail) {
    for (std::size_t i = 0; i < tail.length && text.length < Capacity; ++i) {
        text.chars[text.length++] = tail.chars[i];
    }
}

template <std::size_t Capacity, std::size_t Other>
constexpr void Append(LongText<Capacity>& text, const LongText<Other>& tail) {
    for (std::size_t i = 0; i < tail.length && text.length < Capacity; ++i) {
        text.chars[text.length++] = tail.chars[i];
    }
}

template <std::size_t Capacity>
constexpr void Append(LongText<Capacity>& text, const char* tail) {
    for (std::size_t i = 0; tail[i] != '\0' && text.length < Capacity; ++i) {
        text.chars[text.length++] = static_cast<std::uint8_t>(tail[i]);
    }
}

template <std::size_t Capacity, std::size_t Other>
constexpr void Append(ShortText<Capacity>& text, const LongText<Other>& tail) {
    for (std::size_t i = 0; i < tail.length && text.length < Capacity; ++i) {
        text.chars[text.length++] = tail.chars[i];
    }
}

template <std::size_t Capacity>
constexpr void AppendChar(LongText<Capacity>& text, std::uint8_t ch) {
    if (text.length < Capacity) text.chars[text.length++] = ch;
}

template <std::size_t Capacity>
constexpr LongText<Capacity> SubText(const LongText<Capacity>& text, std::size_t start,
                                     std::size_t count) {
    LongText<Capacity> part;
    for (std::size_t i = start; i < text.length && part.length < count; ++i) {
        part.chars[part.length++] = text.chars[i];
    }
    return part;
}

template <std::size_t Capacity>
constexpr void CutTo(LongText<Capacity>& text, std::size_t count) {
    if (text.length > count) text.length = static_cast<std::uint16_t>(count);
}

template <std::size_t A, std::size_t B>
constexpr bool SameText(const LongText<A>& a, const LongText<B>& b) {
    if (a.length != b.length) return false;
    for (std::size_t i = 0; i < a.length; ++i) {
        if (a.chars[i] != b.chars[i]) return false;
    }
    return true;
}

template <std::size_t A, std::size_t B>
constexpr bool SameText(const LongText<A>& a, const ShortText<B>& b) {
    return SameText(a, LongText<A>(b));
}
