// The tty tests' pictures.
#include "tests/tty/Pictures.h"

#include <sstream>

namespace {

std::size_t Utf8Length(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string TrimmedRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The path as the path row holds it: from column 10 in a field of 70 cells.
std::string PathField(const std::string& dos_path) {
    std::string field = dos_path;
    for (std::size_t n = Utf8Length(dos_path); n < 70; ++n) field += ' ';
    return field;
}

const char* const kFlds100Top = R"(╓──────────────────────────────────────────────────────────────────────────────╖
║ File : {path}║
╟──────────────────────────────────────────────────────────────────────────────╢
║ Fields : 100  Records :          0  Record Length : 3073 Updated : 11/ 5/96  ║
╟──────────────────────────────────────╥╥──────────────────────────────────────╢
║ Field Name              Type Len Dec ║║ Field Name              Type Len Dec ║
╟──────────────────────────────────────╫╫──────────────────────────────────────╢
)";

const char* const kFlds100PageOneFields = R"(║ FIELD001                 C     8  0  ║║ FIELD017                 N    10  2  ║
║ FIELD002                 N    10  2  ║║ FIELD018                 D     8  0  ║
║ FIELD003                 D     8  0  ║║ FIELD019                 L     1  0  ║
║ FIELD004                 L     1  0  ║║ FIELD020                 M    10  0  ║
║ FIELD005                 M    10  0  ║║ FIELD021                 C   148  0  ║
║ FIELD006                 C    43  0  ║║ FIELD022                 N    10  2  ║
║ FIELD007                 N    10  2  ║║ FIELD023                 D     8  0  ║
║ FIELD008                 D     8  0  ║║ FIELD024                 L     1  0  ║
║ FIELD009                 L     1  0  ║║ FIELD025                 M    10  0  ║
║ FIELD010                 M    10  0  ║║ FIELD026                 C   183  0  ║
║ FIELD011                 C    78  0  ║║ FIELD027                 N    10  2  ║
║ FIELD012                 N    10  2  ║║ FIELD028                 D     8  0  ║
║ FIELD013                 D     8  0  ║║ FIELD029                 L     1  0  ║
║ FIELD014                 L     1  0  ║║ FIELD030                 M    10  0  ║
║ FIELD015                 M    10  0  ║║ FIELD031                 C   218  0  ║
║ FIELD016                 C   113  0  ║║ FIELD032                 N    10  2  ║
╙──────────────────────────────────────╨╨──────────────────────────────────────╜
                       Any Key to Continue [ESC to Quit]
)";

const char* const kFlds100LastPageFields = R"(║ FIELD097                 N    10  2  ║║                                      ║
║ FIELD098                 D     8  0  ║║                                      ║
║ FIELD099                 L     1  0  ║║                                      ║
║ FIELD100                 M    10  0  ║║                                      ║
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
$
)";

}  // namespace

Picture MakePicture(const std::string& literal, const std::string& dos_path) {
    Picture picture;
    std::istringstream in(literal);
    std::string row;
    while (std::getline(in, row)) {
        const std::size_t token = row.find("{path}");
        if (token != std::string::npos) row.replace(token, 6, PathField(dos_path));
        picture.push_back(TrimmedRight(row));
    }
    return picture;
}

Picture Flds100PageOne(const std::string& dos_path) {
    return MakePicture(std::string(kFlds100Top) + kFlds100PageOneFields, dos_path);
}

Picture Flds100LastPage(const std::string& dos_path) {
    return MakePicture(std::string(kFlds100Top) + kFlds100LastPageFields, dos_path);
}

Picture Clipped(const Picture& picture, std::size_t first_row, std::size_t columns) {
    Picture clipped;
    for (std::size_t r = first_row - 1; r < picture.size(); ++r) {
        std::string row;
        std::size_t count = 0;
        for (std::size_t i = 0; i < picture[r].size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(picture[r][i]);
            if ((c & 0xC0) != 0x80 && ++count > columns) break;
            row += picture[r][i];
        }
        clipped.push_back(TrimmedRight(row));
    }
    return clipped;
}

Picture RowsOf(const std::vector<std::string>& screen, std::size_t first_row, std::size_t count) {
    Picture rows;
    for (std::size_t r = first_row - 1; r < first_row - 1 + count; ++r) {
        rows.push_back(r < screen.size() ? screen[r] : "");
    }
    return rows;
}
