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
    // The size is compared with skip first because the unsigned subtraction would wrap. With
    // 25-row screens and skip 1, 26 lines give one screen and 27 give none. Empty output fails the
    // newline test, so it gives no screens even though zero divides evenly.
    if (lines.size() < skip || (lines.size() - skip) % kScreenRows != 0 || !out.ends_with('\n')) {
        return screens;
    }
    for (std::size_t first = skip; first < lines.size(); first += kScreenRows) {
        screens.emplace_back(lines.begin() + static_cast<long>(first),
                             lines.begin() + static_cast<long>(first + kScreenRows));
    }
    return screens;
}

// Starts from the empty picture with the path and row 25 put in, then overwrites whole rows. Row
// numbers count from 1 and indexes from 0, so the summary in row 4 is screen[3] and the first
// field row, row 8, is screen[7].
Screen ListingScreen(const std::string& dos_path, const std::string& summary_row,
                     const std::vector<std::string>& field_rows, const std::string& row_25) {
    Screen screen = ScreenOf(kEmptyListing, row_25, dos_path);
    screen[3] = summary_row;
    // Field rows past the sixteenth are dropped, which keeps the bottom border at index 23 from
    // being overwritten.
    for (std::size_t i = 0; i < field_rows.size() && i < 16; ++i) screen[7 + i] = field_rows[i];
    return screen;
}

namespace {

// The first count code points of UTF-8 text from code point `from`.
std::string CodePoints(const std::string& text, std::size_t from, std::size_t count) {
    // The index counts the lead bytes met so far, so it is the 1-based number of the code point
    // that byte i belongs to. Continuation bytes leave it unchanged and are kept or dropped with
    // their lead byte, so no character is split. With from 2 and count 11, code points 3 to 13 are
    // kept and the lead byte of the 14th ends the loop. Text that is too short gives a shorter
    // piece, or an empty one.
    std::string piece;
    std::size_t index = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool lead = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (lead) ++index;
        if (index > from + count) break;
        if (index > from) piece += text[i];
    }
    return piece;
}

}  // namespace

std::vector<std::string> ListedNames(const std::vector<Screen>& screens) {
    std::vector<std::string> names;
    for (const Screen& screen : screens) {
        // The columns count from 1, like the rows below, hence the "- 1" where each is used.
        // Columns are taken as code points, since the border character and letters such as ö fill
        // one cell but several bytes.
        for (const std::size_t column : {3u, 43u}) {
            // The second bound keeps a screen with fewer than 23 rows from being read past its
            // end.
            for (std::size_t row = 8; row <= 23 && row <= screen.size(); ++row) {
                std::string name = CodePoints(screen[row - 1], column - 1, 11);
                while (!name.empty() && name.back() == ' ') name.pop_back();
                // A blank cell is passed over, not taken as the end of the list, so the empty rows
                // of a part-filled last page add no names.
                if (!name.empty()) names.push_back(name);
            }
        }
    }
    return names;
}

ChildRun KeyAtEveryPrompt(const std::string& working_directory, std::vector<std::string> arguments,
                          std::size_t prompts) {
    ChildRun run;
    run.working_directory = working_directory;
    run.arguments = std::move(arguments);
    for (std::size_t page = 1; page <= prompts; ++page) {
        // The threshold counts output rows from the start of the run, not from the previous key:
        // with 25-row screens the spaces wait for 25, 50 and 75 rows. Zero prompts leave nothing
        // typed, as for a one-page table, where the caller passes pages - 1.
        run.typed.push_back(TypedChunk{page * kScreenRows, 0, " "});
    }
    return run;
}
