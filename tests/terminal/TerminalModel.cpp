/*
 * Plays a terminal for the tests: it turns output bytes into a grid of cells that can be read back
 * or compared with another model. Feed splits the bytes into glyphs, line controls and escape
 * sequences; Put stores a glyph with the looks of pen_, Csi moves the cursor or erases, and Sgr
 * changes pen_ for the glyphs that follow. What the model doesn't know is noted as a fault instead
 * of being ignored. Feed keeps nothing of a half-read sequence, so each sequence must arrive whole
 * within one call.
 */
#include "TerminalModel.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Splits at semicolons, and an empty place counts as 0: "1;;5" gives 1, 0, 5 and "" gives a single
// 0. The result is therefore never empty, and Csi may read numbers[0] without a check.
std::vector<int> Numbers(std::string_view params) {
    std::vector<int> numbers;
    std::string current;
    for (char ch : params) {
        if (ch == ';') {
            numbers.push_back(current.empty() ? 0 : std::atoi(current.c_str()));
            current.clear();
        } else {
            current += ch;
        }
    }
    // The last number has no semicolon after it, so it is added here.
    numbers.push_back(current.empty() ? 0 : std::atoi(current.c_str()));
    return numbers;
}

}  // namespace

// The cells lie row after row in one vector: the cell at row r and column c, both from 0, has the
// index r * columns + c.
TerminalModel::TerminalModel(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

// Fills the screen with leftovers, so that a cell the program fails to draw shows up in a
// comparison. The letters run on across rows: with 80 columns the second row starts at 80 % 26 =
// 2, a 'c'. Cursor, pen and scrollback stay as they are.
void TerminalModel::Scribble() {
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        cells_[i].glyph = std::string(1, static_cast<char>('a' + i % 26));
        cells_[i].foreground = "ansi 1";
        cells_[i].background = "ansi 2";
        cells_[i].bold = true;
    }
}

// Trailing blanks are kept, and a glyph may be several bytes long, so the text can have more bytes
// than the row has columns.
std::string TerminalModel::Row(int row) const {
    std::string text;
    for (int c = 0; c < columns_; ++c) text += At(row, c).glyph;
    return text;
}

namespace {

// A space without underline or reverse shows its background alone, so its foreground, bold and
// blink are made equal before comparing. With underline or reverse the foreground is visible and
// has to count. The cell is a copy, and the model keeps its own.
ModelCell Looks(ModelCell cell) {
    if (cell.glyph == " " && !cell.underline && !cell.reverse) {
        cell.foreground = "any";
        cell.bold = false;
        cell.blink = false;
    }
    return cell;
}

std::string Describe(const ModelCell& cell) {
    return "'" + cell.glyph + "' " + cell.foreground + " on " + cell.background +
           (cell.bold ? " bold" : "") + (cell.underline ? " underline" : "") +
           (cell.blink ? " blink" : "") + (cell.reverse ? " reverse" : "");
}

}  // namespace

// Sizes are compared first because the loop reads both models at the same places. An empty result
// means that the screens look alike; cursor, pen, scrollback and faults are not compared. Rows and
// columns in the text count from 1.
std::string TerminalModel::FirstDifference(const TerminalModel& other) const {
    if (rows_ != other.rows_ || columns_ != other.columns_) return "different sizes";
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            const ModelCell a = Looks(At(row, column));
            const ModelCell b = Looks(other.At(row, column));
            if (!(a == b)) {
                return "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) +
                       ": " + Describe(a) + " against " + Describe(b);
            }
        }
    }
    return "";
}

void TerminalModel::Fault(std::string what) { faults_.push_back(std::move(what)); }

void TerminalModel::Feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Plain char may be signed, and then bytes from 0x80 up would be negative and fail the
        // range tests below.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // ESC M has no bracket, so it must be caught before the next branch, which would report it
        // as a fault.
        if (byte == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == 'M') {
            ReverseIndex();
            i += 2;
            continue;
        }
        if (byte == 0x1B) {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
                Fault("ESC not followed by [");
                // Skips the ESC alone, so the byte after it is read as ordinary output.
                ++i;
                continue;
            }
            std::size_t j = i + 2;
            bool is_private = false;
            if (j < bytes.size() && bytes[j] == '?') {
                is_private = true;
                ++j;
            }
            // The parameters are the run of digits and semicolons, and the first other byte is the
            // final byte. In ESC [ 1 ; 5 H the parameters are "1;5" and the final byte is H.
            const std::size_t start = j;
            while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) ++j;
            if (j >= bytes.size()) {
                Fault("unfinished sequence");
                return;
            }
            Csi(bytes.substr(start, j - start), bytes[j], is_private);
            i = j + 1;
            continue;
        }
        if (byte == '\r') {
            // Dropping the pending wrap keeps the next glyph on this row; otherwise Put would move
            // down first.
            column_ = 0;
            wrap_pending_ = false;
            ++i;
            continue;
        }
        if (byte == '\n') {
            // The column stays where it is, so a new line from the left edge needs the carriage
            // return too.
            LineFeed();
            ++i;
            continue;
        }
        if (byte < 0x20 || byte == 0x7F) {
            Fault("control byte " + std::to_string(byte));
            ++i;
            continue;
        }
        // The first byte tells how long a UTF-8 character is: 0xE2 means 3 bytes. Whatever its
        // length, the character fills one cell.
        std::size_t length = 1;
        if (byte >= 0xF0) length = 4;
        else if (byte >= 0xE0) length = 3;
        else if (byte >= 0xC0) length = 2;
        else if (byte >= 0x80) Fault("stray continuation byte");
        Put(std::string(bytes.substr(i, length)));
        i += length;
    }
}

void TerminalModel::LineFeed() {
    wrap_pending_ = false;
    if (row_ + 1 < rows_) {
        ++row_;
        return;
    }
    // On the bottom row the screen scrolls instead. The top row must be saved before the erase
    // removes it; the resize then adds a fresh row at the bottom, and row_ stays.
    scrollback_.push_back(Row(0));
    cells_.erase(cells_.begin(), cells_.begin() + columns_);
    cells_.resize(static_cast<std::size_t>(rows_ * columns_));
}

void TerminalModel::ReverseIndex() {
    wrap_pending_ = false;
    if (row_ > 0) {
        --row_;
        return;
    }
    // On the top row the screen scrolls down: the bottom row is cut off first, then a fresh row
    // goes in front, which keeps the number of cells. The scrollback neither gains nor gives back
    // a row.
    cells_.resize(static_cast<std::size_t>((rows_ - 1) * columns_));
    cells_.insert(cells_.begin(), static_cast<std::size_t>(columns_), ModelCell{});
}

// Wrapping waits for the next glyph: with 80 columns the 80th glyph leaves the cursor in the last
// column, and only the 81st moves to a new row. Filling the bottom right cell thus doesn't scroll
// by itself. With autowrap off, further glyphs overwrite the last column.
void TerminalModel::Put(std::string glyph) {
    if (wrap_pending_) {
        column_ = 0;
        LineFeed();
    }
    ModelCell cell = pen_;
    cell.glyph = std::move(glyph);
    cells_[row_ * columns_ + column_] = cell;
    if (column_ + 1 < columns_) {
        ++column_;
    } else if (autowrap_) {
        wrap_pending_ = true;
    }
}

void TerminalModel::Csi(std::string_view params, char final_byte, bool is_private) {
    const std::vector<int> numbers = Numbers(params);
    if (is_private) {
        if (numbers.size() == 1 && (final_byte == 'h' || final_byte == 'l')) {
            if (numbers[0] == 25) cursor_visible_ = final_byte == 'h';
            else if (numbers[0] == 7) autowrap_ = final_byte == 'h';
            else Fault("unknown private mode");
            return;
        }
        Fault("unknown private sequence");
        return;
    }
    // For moves, a missing or zero parameter counts as 1. The erase cases read numbers[0] itself,
    // because there 0 has a meaning of its own.
    const int n = numbers[0] == 0 ? 1 : numbers[0];
    // A move off the screen is noted as a fault and then held at the edge: on 24 rows, row 30 ends
    // on row 24.
    auto move_to = [this](int row, int column) {
        if (row < 0 || row >= rows_ || column < 0 || column >= columns_) {
            Fault("move off the screen");
        }
        row_ = row < 0 ? 0 : (row >= rows_ ? rows_ - 1 : row);
        column_ = column < 0 ? 0 : (column >= columns_ ? columns_ - 1 : column);
        wrap_pending_ = false;
    };
    switch (final_byte) {
        case 'A': move_to(row_ - n, column_); return;
        case 'B': move_to(row_ + n, column_); return;
        case 'C': move_to(row_, column_ + n); return;
        case 'D': move_to(row_, column_ - n); return;
        case 'G': move_to(row_, n - 1); return;
        // Both places count from 1 and default to 1, so ESC [ H goes to the top left corner.
        case 'H': {
            const int row = numbers[0] == 0 ? 1 : numbers[0];
            const int column = numbers.size() > 1 && numbers[1] != 0 ? numbers[1] : 1;
            move_to(row - 1, column - 1);
            return;
        }
        // 0 erases from the cursor to the end of the screen and 2 erases all of it; the cursor
        // stays put. Erased cells take the background of pen_ but none of its other looks.
        case 'J': {
            ModelCell blank;
            blank.background = pen_.background;
            const int from = numbers[0] == 2 ? 0 : row_ * columns_ + column_;
            if (numbers[0] != 0 && numbers[0] != 2) Fault("unknown erase");
            for (std::size_t i = static_cast<std::size_t>(from); i < cells_.size(); ++i) cells_[i] = blank;
            return;
        }
        case 'K': {
            ModelCell blank;
            blank.background = pen_.background;
            if (numbers[0] != 0 && numbers[0] != 2) Fault("unknown line erase");
            const int from = numbers[0] == 2 ? 0 : column_;
            for (int column = from; column < columns_; ++column) cells_[row_ * columns_ + column] = blank;
            return;
        }
        case 'm': Sgr(params); return;
        default: Fault(std::string("unknown sequence ") + final_byte); return;
    }
}

// Codes apply from left to right, so "0;1;31" resets the pen before it sets bold and red. Empty
// parameters read as 0, which makes ESC [ m a full reset.
void TerminalModel::Sgr(std::string_view params) {
    const std::vector<int> numbers = Numbers(params);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int code = numbers[i];
        if (code == 0) {
            pen_ = ModelCell{};
        } else if (code == 1) {
            pen_.bold = true;
        } else if (code == 22) {
            pen_.bold = false;
        } else if (code == 4 || code == 24) {
            pen_.underline = code == 4;
        } else if (code == 5 || code == 25) {
            pen_.blink = code == 5;
        } else if (code == 7 || code == 27) {
            pen_.reverse = code == 7;
        } else if (code >= 30 && code <= 37) {
            pen_.foreground = "ansi " + std::to_string(code - 30);
        } else if (code >= 90 && code <= 97) {
            // The bright colours follow the first eight: 94 becomes 94 - 90 + 8 = 12.
            pen_.foreground = "ansi " + std::to_string(code - 90 + 8);
        } else if (code >= 40 && code <= 47) {
            pen_.background = "ansi " + std::to_string(code - 40);
        } else if (code == 39) {
            pen_.foreground = "default";
        } else if (code == 49) {
            pen_.background = "default";
        } else if ((code == 38 || code == 48) && i + 4 < numbers.size() && numbers[i + 1] == 2) {
            // Room for '#', six hex digits and the closing zero: 38;2;255;128;0 becomes "#FF8000".
            char rgb[8];
            std::snprintf(rgb, sizeof rgb, "#%02X%02X%02X", numbers[i + 2], numbers[i + 3],
                          numbers[i + 4]);
            (code == 38 ? pen_.foreground : pen_.background) = rgb;
            // Steps over the 2 and the three colour values, which would otherwise be read as codes
            // of their own; a 0 among them would reset the pen.
            i += 4;
        } else {
            Fault("unknown SGR " + std::to_string(code));
        }
    }
}
