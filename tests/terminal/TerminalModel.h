// A small terminal for the tests: takes the renderer's bytes (cursor moves,
// SGR, erase, scrolling, text as UTF-8) and keeps a grid of cells and the
// lines scrolled off its top, so that what a frame does can be compared
// cell by cell. Anything it does not know (a
// control byte, an unknown sequence, a move off the screen) is noted as a
// fault rather than guessed at.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ModelCell {
    std::string glyph = " ";
    std::string foreground = "default";  // "default", "ansi N" or "#RRGGBB"
    std::string background = "default";
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;

    bool operator==(const ModelCell&) const = default;
};

class TerminalModel {
public:
    TerminalModel(int rows, int columns);

    void Feed(std::string_view bytes);
    // Fills every cell with a glyph in a colour, as old output would leave it.
    void Scribble();

    const ModelCell& At(int row, int column) const { return cells_[row * columns_ + column]; }
    std::string Row(int row) const;  // the glyphs of a row, trailing blanks kept
    const std::vector<std::string>& Faults() const { return faults_; }
    int CursorRow() const { return row_; }
    int CursorColumn() const { return column_; }
    bool CursorVisible() const { return cursor_visible_; }
    bool Autowrap() const { return autowrap_; }
    // The glyphs of the lines that went up off the top, the oldest first.
    const std::vector<std::string>& Scrollback() const { return scrollback_; }
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    // Every cell looks the same as in the other terminal: on a blank (a
    // space neither underlined nor reversed) only the background shows.
    // Gives the first cell that differs, or an empty text.
    std::string FirstDifference(const TerminalModel& other) const;

private:
    void Csi(std::string_view params, char final_byte, bool is_private);
    void Sgr(std::string_view params);
    void Put(std::string glyph);
    void LineFeed();
    void ReverseIndex();  // ESC M: up a line, at the top the lines move down
    void Fault(std::string what);

    int rows_;
    int columns_;
    int row_ = 0;
    int column_ = 0;
    bool wrap_pending_ = false;
    bool cursor_visible_ = true;
    bool autowrap_ = true;
    ModelCell pen_;
    std::vector<ModelCell> cells_;
    std::vector<std::string> faults_;
    std::vector<std::string> scrollback_;
};
