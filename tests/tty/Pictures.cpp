// The tty tests' pictures.
#include "tests/tty/Pictures.h"

namespace {

// Builds the expected screens from the shared page pictures and cuts them to a terminal's size,
// trimming the blanks a cut leaves at a row's end.
std::string TrimmedRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

Screen Flds100PageOne(const std::string& dos_path) { return ScreenOf(Flds100Page(1), kPromptRow, dos_path); }

Screen Flds100LastPage(const std::string& dos_path) { return ScreenOf(Flds100Page(4), "$", dos_path); }

Screen Clipped(const Screen& picture, std::size_t first_row, std::size_t columns) {
    Screen clipped;
    for (std::size_t r = first_row - 1; r < picture.size(); ++r) {
        std::string row;
        std::size_t count = 0;
        for (std::size_t i = 0; i < picture[r].size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(picture[r][i]);
            // UTF-8 continuation bytes (10xxxxxx) are not counted, so `columns` means characters
            // and a cut never splits one: "║ A" is five bytes but counts as three.
            if ((c & 0xC0) != 0x80 && ++count > columns) break;
            row += picture[r][i];
        }
        clipped.push_back(TrimmedRight(row));
    }
    return clipped;
}

Screen RowsOf(const std::vector<std::string>& screen, std::size_t first_row, std::size_t count) {
    Screen rows;
    for (std::size_t r = first_row - 1; r < first_row - 1 + count; ++r) {
        rows.push_back(r < screen.size() ? screen[r] : "");
    }
    return rows;
}
