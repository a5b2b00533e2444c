// Output lines, screens and pictures.
#include "tests/e2e/Screens.h"

#include <sstream>

const char* const kPromptRow = "                       Any Key to Continue [ESC to Quit]";

namespace {

// The empty listing screen; rows 2, 4 and 8 to 23 are filled in by ListingScreen.
const char* const kEmptyListing = R"(╓──────────────────────────────────────────────────────────────────────────────╖
║ File : {path}
╟──────────────────────────────────────────────────────────────────────────────╢
║ Fields :                                                                     ║
╟──────────────────────────────────────╥╥──────────────────────────────────────╢
║ Field Name              Type Len Dec ║║ Field Name              Type Len Dec ║
╟──────────────────────────────────────╫╫──────────────────────────────────────╢
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
║                                      ║║                                      ║
╙──────────────────────────────────────╨╨──────────────────────────────────────╜
)";

}  // namespace

std::size_t Utf8Columns(const std::string& text) {
    std::size_t columns = 0;
    for (unsigned char ch : text) {
        if ((ch & 0xC0) != 0x80) ++columns;
    }
    return columns;
}

std::vector<std::string> OutputLines(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(out.substr(start));
            break;
        }
        lines.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<Screen> OutputScreens(const std::string& out, std::size_t skip) {
    const std::vector<std::string> lines = OutputLines(out);
    std::vector<Screen> screens;
    if (lines.size() < skip || (lines.size() - skip) % kScreenRows != 0 || !out.ends_with('\n')) {
        return screens;
    }
    for (std::size_t first = skip; first < lines.size(); first += kScreenRows) {
        screens.emplace_back(lines.begin() + static_cast<long>(first),
                             lines.begin() + static_cast<long>(first + kScreenRows));
    }
    return screens;
}

std::string PathRow(const std::string& dos_path) {
    std::string shown = dos_path;
    if (shown.size() > 70) shown = "..." + shown.substr(shown.size() - 67);
    std::string row = "║ File : " + shown;
    row.append(79 - Utf8Columns(row), ' ');
    return row + "║";
}

Screen Picture(const std::string& literal, const std::string& dos_path) {
    Screen screen = OutputLines(literal);
    for (std::string& row : screen) {
        if (row == "║ File : {path}") row = PathRow(dos_path);
    }
    return screen;
}

Screen ListingScreen(const std::string& dos_path, const std::string& summary_row,
                     const std::vector<std::string>& field_rows, const std::string& row_25) {
    Screen screen = Picture(kEmptyListing, dos_path);
    screen.push_back(row_25);
    screen[3] = summary_row;
    for (std::size_t i = 0; i < field_rows.size() && i < 16; ++i) screen[7 + i] = field_rows[i];
    return screen;
}

std::string ScreenText(const Screen& screen) {
    std::ostringstream text;
    for (const std::string& row : screen) text << row << '\n';
    return text.str();
}

::testing::AssertionResult SameScreen(const Screen& actual, const Screen& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "rows " << actual.size() << " (expected " << expected.size() << ")\n";
    for (std::size_t row = 0; row < actual.size() || row < expected.size(); ++row) {
        const std::string got = row < actual.size() ? actual[row] : "(none)";
        const std::string want = row < expected.size() ? expected[row] : "(none)";
        if (got != want) {
            failure << "row " << row + 1 << ":\n  got  [" << got << "]\n  want [" << want << "]\n";
        }
    }
    return failure << "screen:\n" << ScreenText(actual);
}
