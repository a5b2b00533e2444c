// The colour configuration screen: the three items with their samples, the
// chart of every foreground over every background, a preview of the listing
// screen's top rows, and the key help on row 25. The pairs are changed on a
// copy of the CurrentSet; Enter keeps the copy for later runs, through the
// settings service: in the program file when it is the user's to write,
// else in a file of the user's own.
#include "driver/ColourConfig.h"

#include <cstddef>
#include <cstdint>

#include "run/ColourScheme.h"
#include "run/Run.h"
#include "listing/ListingScreen.h"
#include "platform/dos/Console.h"
#include "platform/dos/SettingsStore.h"
#include "platform/pc/KeyCodes.h"
#include "screen/Drawing.h"
#include "screen/NumberText.h"
#include "screen/TextShaping.h"
#include "screen/Window.h"

namespace {

constexpr std::uint8_t kBlinkBit = 128;
constexpr std::uint8_t kForegrounds = 16;
constexpr std::uint8_t kBackgrounds = 8;
constexpr std::uint8_t kItemCount = 3;

// The colours the program is built with, brought back by R.
constexpr ColourSet kBuiltInColours = {{9, 0}, {15, 0}, {12, 0}};

// The screen's own colours, apart from the pairs it shows.
constexpr ColourPair kPlain = {7, 0};
constexpr ColourPair kBright = {15, 0};
constexpr ColourPair kTitle = {14, 0};
constexpr ColourPair kSubtitle = {13, 0};
constexpr ColourPair kChosen = {0, 7};     // the chosen item's bar, its row and column in the chart
constexpr ColourPair kHelpWord = {0, 7};   // the key help on row 25
constexpr ColourPair kHelpKey = {4, 7};
constexpr ColourPair kSavedLine = {0, 2};  // the outcome on row 25
constexpr ColourPair kFailedLine = {15, 4};

// Where things stand.
constexpr std::uint8_t kItemRow = 4;  // the first item; one row each
constexpr std::uint8_t kPointerColumn = 3;
constexpr std::uint8_t kBarColumn = 5;
constexpr std::uint8_t kDescriptionColumn = 18;
constexpr std::uint8_t kSampleColumn = 59;
constexpr std::uint8_t kValueColumn = 68;
constexpr std::uint8_t kBlinkColumn = 76;
constexpr std::uint8_t kChartHeadRow = 8;     // the foreground numbers; backgrounds below
constexpr std::uint8_t kChartLabelColumn = 13;
constexpr std::uint8_t kChartColumn = 20;     // the first cell; three columns each
constexpr std::uint8_t kPreviewHeadRow = 18;
constexpr std::uint8_t kPreviewLeft = 11;     // the preview's frame, rows 19 to 23
constexpr std::uint8_t kPreviewRight = 70;
constexpr std::uint8_t kPreviewTop = 19;
constexpr std::uint8_t kPreviewBottom = 23;
constexpr std::uint8_t kPlaceRow = 24;  // the file a save went to, or the name in its way
constexpr std::uint8_t kHelpRow = 25;
constexpr std::uint8_t kRowText = 79;   // the characters from column 2 to 80

constexpr std::uint8_t kPointer = 16;      // ►
constexpr std::uint8_t kChartGlyph = 254;  // ■

// One key and what it does, for the help line.
struct HelpPiece {
    const char* key;
    const char* word;
};
constexpr HelpPiece kHelpPieces[] = {
    {"\x18\x19 Tab", "Item"}, {"\x1B\x1A", "Fore"}, {"PgUp PgDn", "Back"}, {"B", "Blink"},
    {"R", "Built-in"},        {"Enter", "Save"},    {"Esc", "Quit"},
};

// What the screen works on: a copy of the CurrentSet and the chosen item.
struct ConfigState {
    ColourSet colours;
    std::uint8_t item;  // 0 frame, 1 data, 2 labels
};

ColourPair& PairOf(ColourSet& set, std::uint8_t item) {
    if (item == 0) return set.frame;
    if (item == 1) return set.data;
    return set.label;
}

ColourPair PairOf(const ColourSet& set, std::uint8_t item) {
    if (item == 0) return set.frame;
    if (item == 1) return set.data;
    return set.label;
}

void Write(std::uint16_t column, std::uint16_t row, ColourPair pair, ShortText<> text) {
    WriteAt(column, row, pair.fg, pair.bg, text);
}

ShortText<> Glyph(std::uint8_t ch) {
    ShortText<> text;
    AppendChar(text, ch);
    return text;
}

// "15 on 0": the foreground without its blink bit, then the background.
ShortText<> PairValue(ColourPair pair) {
    ShortText<> text = RightJustify(NumberText(pair.fg & 15), 2, ' ');
    Append(text, " on ");
    Append(text, NumberText(pair.bg));
    return text;
}

void DrawItems(const ConfigState& state) {
    for (std::uint8_t item = 0; item < kItemCount; ++item) {
        const std::uint8_t row = kItemRow + item;
        const bool chosen = item == state.item;
        const ColourPair pair = PairOf(state.colours, item);
        if (chosen) Write(kPointerColumn, row, kBright, Glyph(kPointer));
        Write(kBarColumn, row, chosen ? kChosen : kPlain, ColourSettings.item_labels[item]);
        Write(kDescriptionColumn, row, kPlain, ColourSettings.item_descriptions[item]);
        Write(kSampleColumn, row, pair, " Sample ");
        Write(kValueColumn, row, kPlain, PairValue(pair));
        if ((pair.fg & kBlinkBit) != 0) Write(kBlinkColumn, row, kPlain, "Blink");
    }
}

// Foregrounds across, backgrounds down; each cell in its own pair, the
// chosen item's pair in brackets, its number and its row label lit.
void DrawChart(const ConfigState& state) {
    const ColourPair chosen = PairOf(state.colours, state.item);
    const std::uint8_t chosen_fg = chosen.fg & 15;
    Write(kChartLabelColumn, kChartHeadRow, kPlain, "Fore");
    for (std::uint8_t fg = 0; fg < kForegrounds; ++fg) {
        const std::uint8_t column = kChartColumn + 3 * fg;
        Write(column, kChartHeadRow, fg == chosen_fg ? kChosen : kPlain,
              RightJustify(NumberText(fg), 2, ' '));
    }
    for (std::uint8_t bg = 0; bg < kBackgrounds; ++bg) {
        const std::uint8_t row = kChartHeadRow + 1 + bg;
        ShortText<> label = "Back ";
        Append(label, NumberText(bg));
        Write(kChartLabelColumn, row, bg == chosen.bg ? kChosen : kPlain, label);
        for (std::uint8_t fg = 0; fg < kForegrounds; ++fg) {
            const bool marked = fg == chosen_fg && bg == chosen.bg;
            ShortText<> cell = marked ? "[" : " ";
            AppendChar(cell, kChartGlyph);
            Append(cell, marked ? "]" : " ");
            Write(kChartColumn + 3 * fg, row, {fg, bg}, cell);
        }
    }
}

// The listing screen's summary box, drawn by the listing's own code, in
// the pairs as they now stand, for a sample table; narrower than the
// listing's, so that the date and its label are left out.
void DrawPreview(const ConfigState& state) {
    WriteCentred(1, 80, kPreviewHeadRow, kPlain.fg, kPlain.bg, "Listing Screen Preview");
    SummaryShown sample;
    sample.path = "C:\\DATA\\CUSTOMER.DBF";
    sample.field_count = 5;
    sample.record_count = 987;
    sample.record_length = 87;
    DrawSummaryBox(state.colours, kPreviewLeft, kPreviewTop, kPreviewRight, kPreviewBottom, sample);
}

// A row blanked in one pair and a line written on it from column 2.
void WriteRow(std::uint8_t row, ColourPair pair, const ShortText<>& text) {
    ClearWindow(1, row, 80, row, pair.fg, pair.bg, ' ');
    Write(2, row, pair, text);
}

void WriteRow25(ColourPair pair, const ShortText<>& text) { WriteRow(kHelpRow, pair, text); }

// Row 24: the label and a host path, the path's end kept where the whole
// would pass column 80.
void WritePlace(ColourPair pair, const char* label, const ShortText<>& path) {
    ShortText<> line = label;
    const std::size_t room = kRowText - line.length;
    if (path.length <= room) {
        Append(line, path);
    } else {
        Append(line, "...");
        ShortText<> tail;
        const std::size_t keep = room - 3;
        for (std::size_t i = path.length - keep; i < path.length; ++i) AppendChar(tail, path.chars[i]);
        Append(line, tail);
    }
    WriteRow(kPlaceRow, pair, line);
}

void DrawHelp() {
    ClearWindow(1, kHelpRow, 80, kHelpRow, kHelpWord.fg, kHelpWord.bg, ' ');
    std::uint16_t column = 1;
    for (const HelpPiece& piece : kHelpPieces) {
        const ShortText<> key = piece.key;
        ShortText<> word = " ";
        Append(word, piece.word);
        Write(column, kHelpRow, kHelpKey, key);
        Write(column + key.length, kHelpRow, kHelpWord, word);
        column = static_cast<std::uint16_t>(column + key.length + word.length + 2);
    }
}

void DrawScreen(const ConfigState& state) {
    ClearWindow(1, 1, 80, 24, kBright.fg, kBright.bg, ' ');
    WriteCentred(1, 80, 1, kTitle.fg, kTitle.bg, "STRUVU - 3.1");
    WriteCentred(1, 80, 2, kSubtitle.fg, kSubtitle.bg, "Color Configuration");
    DrawItems(state);
    DrawChart(state);
    DrawPreview(state);
    DrawHelp();
}

// One step around a ring of count values.
std::uint8_t Step(std::uint8_t value, std::uint8_t count, bool forward) {
    return static_cast<std::uint8_t>((value + (forward ? 1 : count - 1)) % count);
}

void StepForeground(ColourPair& pair, bool forward) {
    const std::uint8_t blink = pair.fg & kBlinkBit;
    pair.fg = static_cast<std::uint8_t>(blink | Step(pair.fg & 15, kForegrounds, forward));
}

void StepBackground(ColourPair& pair, bool forward) {
    pair.bg = Step(pair.bg & 7, kBackgrounds, forward);
}

void TakeExtendedKey(ConfigState& state, std::uint8_t scan_code) {
    ColourPair& pair = PairOf(state.colours, state.item);
    switch (scan_code) {
        case kScanUp: state.item = Step(state.item, kItemCount, false); break;
        case kScanDown: state.item = Step(state.item, kItemCount, true); break;
        case kScanLeft: StepForeground(pair, false); break;
        case kScanRight: StepForeground(pair, true); break;
        case kScanPgUp: StepBackground(pair, false); break;
        case kScanPgDn: StepBackground(pair, true); break;
        default: break;
    }
}

// The six bytes of a set as the program file holds them.
void SetBytes(const ColourSet& set, std::uint8_t (&bytes)[6]) {
    const ColourPair pairs[] = {set.frame, set.data, set.label};
    for (std::size_t i = 0; i < 3; ++i) {
        bytes[2 * i] = pairs[i].fg;
        bytes[2 * i + 1] = pairs[i].bg;
    }
}

const char* ReasonText(SaveStatus status) {
    switch (status) {
        case SaveStatus::Saved: return "";
        case SaveStatus::NotFound: return "the program file was not found";
        case SaveStatus::MarkerMissing: return "the color record is not in the program file";
        case SaveStatus::MarkerNotUnique: return "the color record occurs more than once";
        case SaveStatus::OutOfRange: return "the program file ends inside the color record";
        case SaveStatus::FileNotWritable: return "the program file may not be written";
        case SaveStatus::FolderNotWritable: return "the program's folder may not be written";
        case SaveStatus::DiskFull: return "the disk is full";
        case SaveStatus::WriteFailed: return "the program file could not be copied";
        case SaveStatus::ReplaceFailed: return "the program file could not be replaced";
        case SaveStatus::TooManyFiles: return "too many files are open";
        case SaveStatus::Replaced: return "the program file was replaced while it ran";
        case SaveStatus::Busy: return "another save of the program file is under way";
        case SaveStatus::LockFailed: return "the program file could not be locked";
        case SaveStatus::NameTaken: return "another file holds the name above";
        case SaveStatus::OwnerNotKept: return "the program file's owner or group would change";
        case SaveStatus::NoUserFolder: return "you have no home folder to keep them in";
        case SaveStatus::UserFileFailed: return "the file above could not be written";
        case SaveStatus::NotConnected: return "nowhere to keep them";
    }
    return "";
}

[[noreturn]] void Save(const ColourSet& colours) {
    std::uint8_t bytes[6];
    SetBytes(colours, bytes);
    SavedPlace place;
    const SaveStatus status = SaveSettings(CurrentSetRecord(), bytes, place);
    if (status == SaveStatus::Saved && place.user_file) {
        WritePlace(kSavedLine, "Colors saved in ", place.name);
        WriteRow25(kSavedLine, "Your next runs of STRUVU start with them; the program file stays as it is.");
        QuitProgram();
    }
    if (status == SaveStatus::Saved) {
        WriteRow25(kSavedLine, "Colors saved in the program file: the next run of STRUVU starts with them.");
        QuitProgram();
    }
    if (place.name.length > 0) {
        WritePlace(kFailedLine, status == SaveStatus::NameTaken ? "In the way: " : "Not written: ", place.name);
    }
    ShortText<> line = "Colors not saved: ";
    const char* press_a_key = ". Press a key.";
    if (status == SaveStatus::UserFileFailed && place.reason.length > 0) {
        // The host's own words for what stopped it, cut where they would
        // push the request for a key off the row.
        ShortText<> reason = place.reason;
        const std::size_t room = kRowText - line.length - ShortText<>(press_a_key).length;
        if (reason.length > room) {
            CutTo(reason, room - 2);
            Append(reason, "...");
            press_a_key = " Press a key.";
        }
        Append(line, reason);
    } else if (status == SaveStatus::Busy && place.user_file) {
        Append(line, "another save of the colors file is under way");
    } else {
        Append(line, ReasonText(status));
    }
    Append(line, press_a_key);
    WriteRow25(kFailedLine, line);
    if (ReadKey() == 0) (void)ReadKey();  // an extended key's scan code with it
    NoteQuitExitCode(kExitNotListed);  // the status says so too: nothing was kept
    QuitProgram();
}

}  // namespace

void ShowColourConfig() {
    // ColourSettings itself is never written: the screen works on a copy.
    ConfigState state{ColourSettings.current_set, 0};
    for (;;) {
        DrawScreen(state);
        const std::uint8_t key = ReadKey();
        if (key == 0) {
            TakeExtendedKey(state, ReadKey());
        } else if (key == kKeyTab) {
            state.item = Step(state.item, kItemCount, true);
        } else if (key == 'B' || key == 'b') {
            PairOf(state.colours, state.item).fg ^= kBlinkBit;
        } else if (key == 'R' || key == 'r') {
            state.colours = kBuiltInColours;
        } else if (key == kKeyEnter) {
            Save(state.colours);
        } else if (key == kKeyEsc || key == kKeyCtrlC) {
            // Also the end of the keys, which a key read answers as Esc:
            // nobody chose, so nothing is saved.
            WriteRow25(kPlain, "Colors not changed.");
            QuitProgram();
        }
    }
}
