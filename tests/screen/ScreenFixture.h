// The screen library's test bench: a machine reset to an adapter and a mode
// with the library started on it, the page it draws on, and the page turned
// into pictures (glyphs, or a mask of one attribute) to compare with literals.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/pc/Machine.h"
#include "platform/dos/ShortText.h"
#include "platform/test/TestMachine.h"
#include "screen/Adapter.h"

namespace screen_test {

using Page = std::array<std::uint8_t, kVideoPageBytes>;

// Starts the library on a freshly reset machine.
inline void StartOn(AdapterModel adapter, std::uint8_t mode) {
    ResetMachine(adapter, mode);
    InitScreen();
}

// The page the library draws on.
inline Page CurrentPage() {
    Page page{};
    const std::uint8_t* at = VideoBuffer(ScreenAdapter.segment);
    for (std::size_t i = 0; i < kVideoPageBytes; ++i) page[i] = at[i];
    return page;
}

// Rows 1 to 25 as UTF-8, trailing blanks removed, joined by '\n', with the
// blank rows at the bottom left out: the whole screen in a few lines.
inline std::string Picture(const Page& page) {
    std::string rows[25];
    int last = 0;
    for (int row = 1; row <= 25; ++row) {
        rows[row - 1] = ScreenRow(page, row);
        if (!rows[row - 1].empty()) last = row;
    }
    std::string text;
    for (int row = 1; row <= last; ++row) {
        if (row > 1) text += '\n';
        text += rows[row - 1];
    }
    return text;
}
inline std::string Picture() { return Picture(CurrentPage()); }

// Where attribute attr stands in rows 1 to rows, columns 1 to columns:
// '#' for a cell of that attribute, '.' for any other.
inline std::string AttrMask(std::uint8_t attr, int rows, int columns) {
    const Page page = CurrentPage();
    std::string text;
    for (int row = 1; row <= rows; ++row) {
        if (row > 1) text += '\n';
        for (int column = 1; column <= columns; ++column) {
            text += AttrAt(page, column, row) == attr ? '#' : '.';
        }
    }
    return text;
}

// Test set-up that writes the page straight, as a program before ours left it.
inline void Poke(int column, int row, std::uint8_t ch, std::uint8_t attr) {
    std::uint8_t* page = VideoBuffer(ScreenAdapter.segment);
    ASSERT_NE(page, nullptr) << "the adapter's segment holds no video page";
    std::uint8_t* cell = page + (row - 1) * 160 + (column - 1) * 2;
    cell[0] = ch;
    cell[1] = attr;
}
inline void PokeRect(int x1, int y1, int x2, int y2, std::uint8_t ch, std::uint8_t attr) {
    for (int row = y1; row <= y2; ++row) {
        for (int column = x1; column <= x2; ++column) Poke(column, row, ch, attr);
    }
}

// A text of count characters cycling through "abc...z", made here so that
// the tests of the library do not lean on its own text shaping.
inline ShortText<> Letters(int count) {
    ShortText<> text;
    for (int i = 0; i < count && i < 255; ++i) {
        text.chars[i] = static_cast<std::uint8_t>('a' + i % 26);
        text.length = static_cast<std::uint8_t>(i + 1);
    }
    return text;
}
inline std::string LetterString(int from, int count) {
    std::string text;
    for (int i = from; i < from + count; ++i) text += static_cast<char>('a' + i % 26);
    return text;
}

// Every test starts on a VGA in mode 3 unless it chooses otherwise.
class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override { StartOn(AdapterModel::Vga, 3); }
};

}  // namespace screen_test
