// ShortText: the program's text type. A length byte and up to Capacity
// characters of code page 437, held in place; assigning a longer text keeps
// its first characters, so no text operation ever fails or allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The characters past a text's length are never read, so a text made at run
// time leaves them as they are: no temporary clears its whole array. Made at
// compile time (constinit state, constants), every character must have a
// value, so there the unused ones are zeros; static state is zeroed anyway.
constexpr void ZeroUnusedAtCompileTime(std::uint8_t* chars, std::size_t from, std::size_t capacity) {
    if (std::is_constant_evaluated()) {
        for (std::size_t i = from; i < capacity; ++i) chars[i] = 0;
    }
}

// Copies up to capacity characters of a NUL-terminated literal, or of a
// text of another kind or size, into chars; returns how many. The
// constructors of both text types fill themselves with these.
constexpr std::size_t CopyLiteral(std::uint8_t* chars, std::size_t capacity, const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0' && length < capacity) {
        chars[length] = static_cast<std::uint8_t>(text[length]);
        ++length;
    }
    return length;
}
constexpr std::size_t CopyChars(std::uint8_t* chars, std::size_t capacity, const std::uint8_t* from,
                                std::size_t count) {
    const std::size_t length = count < capacity ? count : capacity;
    if (std::is_constant_evaluated()) {
        for (std::size_t i = 0; i < length; ++i) chars[i] = from[i];
    } else if (length > 0) {
        __builtin_memmove(chars, from, length);  // one call, not a copy loop at every use
    }
    return length;
}

template <std::size_t Capacity = 255>
struct ShortText {
    static_assert(Capacity >= 1 && Capacity <= 255, "a ShortText holds 1 to 255 characters");

    std::uint8_t length;            // characters in use, 0 to Capacity
    std::uint8_t chars[Capacity];   // the characters; those past length are unset

    constexpr ShortText() : length(0) { ZeroUnusedAtCompileTime(chars, 0, Capacity); }

    // From a NUL-terminated literal, cut to the capacity.
    constexpr ShortText(const char* text) {
        length = static_cast<std::uint8_t>(CopyLiteral(chars, Capacity, text));
        ZeroUnusedAtCompileTime(chars, length, Capacity);
    }

    // From a text of another capacity, cut to this one.
    template <std::size_t Other>
    constexpr ShortText(const ShortText<Other>& other) {
        length = static_cast<std::uint8_t>(CopyChars(chars, Capacity, other.chars, other.length));
        ZeroUnusedAtCompileTime(chars, length, Capacity);
    }

    static constexpr std::size_t capacity = Capacity;
};

// A text from count bytes, cut to the capacity.
template <std::size_t Capacity = 255>
constexpr ShortText<Capacity> TextFromBytes(const void* bytes, std::size_t count) {
    ShortText<Capacity> text;
    text.length = static_cast<std::uint8_t>(CopyChars(text.chars, Capacity, static_cast<const std::uint8_t*>(bytes), count));
    return text;
}

// ---- LongText: whole paths ---------------------------------------------------
// The same kind of text with a 16-bit length, for what is longer than 255
// characters: whole paths and the command tail. Held in place like a
// ShortText; a longer text assigned keeps its first characters.
template <std::size_t Capacity>
struct LongText {
    static_assert(Capacity >= 256 && Capacity <= 65535, "a LongText holds 256 to 65535 characters");

    std::uint16_t length;           // characters in use, 0 to Capacity
    std::uint8_t chars[Capacity];   // the characters; those past length are unset

    constexpr LongText() : length(0) { ZeroUnusedAtCompileTime(chars, 0, Capacity); }

    constexpr LongText(const char* text) {
        length = static_cast<std::uint16_t>(CopyLiteral(chars, Capacity, text));
        ZeroUnusedAtCompileTime(chars, length, Capacity);
    }

    // A copy takes the characters in use, not the whole array: a path is
    // 4 KiB, of which a run uses a few dozen bytes, and copying all of it
    // would touch (and fault in) every page it spans, at both ends.
    constexpr LongText(const LongText& other) {
        length = static_cast<std::uint16_t>(CopyChars(chars, Capacity, other.chars, other.length));
        ZeroUnusedAtCompileTime(chars, length, Capacity);
    }
    constexpr LongText& operator=(const LongText& other) {
        if (this != &other) length = static_cast<std::uint16_t>(CopyChars(chars, Capacity, other.chars, other.length));
        return *this;
    }

    // From a text of either kind, cut to the capacity (a ShortText always fits).
    template <std::size_t Other>
    constexpr LongText(const ShortText<Other>& other) {
        length = static_cast<std::uint16_t>(CopyChars(chars, Capacity, other.chars, other.length));
        ZeroUnusedAtCompileTime(chars, length, Capacity);
    }
    template <std::size_t Other>
    constexpr LongText(const LongText<Other>& other) {
        length = static_cast<std::uint16_t>(CopyChars(chars, Capacity, other.chars, other.length));
        ZeroUnusedAtCompileTime(chars, length, Capacity);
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

// ---- What both kinds of text do ---------------------------------------------
// A ShortText or a LongText of any capacity.
template <typename T>
concept HeldText = requires(T text) {
    text.length;
    text.chars[0];
    T::capacity;
};

// Appends as much of tail as fits.
template <HeldText Text, HeldText Tail>
constexpr void Append(Text& text, const Tail& tail) {
    for (std::size_t i = 0; i < tail.length && text.length < Text::capacity; ++i) {
        text.chars[text.length++] = tail.chars[i];
    }
}

template <HeldText Text>
constexpr void Append(Text& text, const char* tail) {
    for (std::size_t i = 0; tail[i] != '\0' && text.length < Text::capacity; ++i) {
        text.chars[text.length++] = static_cast<std::uint8_t>(tail[i]);
    }
}

// Appends one character if it fits.
template <HeldText Text>
constexpr void AppendChar(Text& text, std::uint8_t ch) {
    if (text.length < Text::capacity) text.chars[text.length++] = ch;
}

// The count characters from position start (0-based), or fewer at the end.
template <HeldText Text>
constexpr Text SubText(const Text& text, std::size_t start, std::size_t count) {
    Text part;
    for (std::size_t i = start; i < text.length && part.length < count; ++i) {
        part.chars[part.length++] = text.chars[i];
    }
    return part;
}

// Cuts the text to at most count characters.
template <HeldText Text>
constexpr void CutTo(Text& text, std::size_t count) {
    if (text.length > count) text.length = static_cast<decltype(text.length)>(count);
}

