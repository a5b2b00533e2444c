// The screens of the plain monitor's output, and the listing screen.
#include "tests/e2e/Screens.h"

namespace {

// The empty listing screen; rows 2, 4 and 8 to 23 are filled in by ListingScreen.
const char* const kEmptyListing = R"(╓──────────────────────────────────────────────────────────────────────────────╖
║ File : {path}║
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

Screen ListingScreen(const std::string& dos_path, const std::string& summary_row,
                     const std::vector<std::string>& field_rows, const std::string& row_25) {
    Screen screen = ScreenOf(kEmptyListing, row_25, dos_path);
    screen[3] = summary_row;
    for (std::size_t i = 0; i < field_rows.size() && i < 16; ++i) screen[7 + i] = field_rows[i];
    return screen;
}
