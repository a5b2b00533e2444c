// The command line scan: option letters, the table's name, and the name's
// completion to a full path against the current drive and directory.
#include "driver/CommandLine.h"

#include "driver/ColourConfig.h"
#include "driver/InfoScreen.h"
#include "run/Run.h"
#include "platform/dos/AsciiText.h"
#include "platform/dos/Console.h"
#include "platform/dos/Dos.h"
#include "screen/Cursor.h"
#include "table/IoErrorReport.h"

namespace {

constexpr std::uint8_t kBackslash = '\\';
constexpr std::uint8_t kColon = ':';
constexpr std::uint8_t kDot = '.';
constexpr std::uint16_t kFileNotFound = 2;
constexpr std::uint16_t kPathNotFound = 3;

constexpr const char* kNamesNotTaken = "Command Line Too Long : the names that did not fit were not taken";

const char* const kUsageLines[] = {
    "Syntax : STRUVU filename[.DBF]",
    "(The \".DBF\" extension is assumed).",
    "",
    "Options :",
    "STRUVU /I - Information Screen.",
    "STRUVU /C - Color Configuration Screen.",
};


bool IsOptionLead(std::uint8_t ch) { return ch == '/' || ch == '-'; }

// I or C where --json asks for no screen: refused as an incorrect option,
// with why, so that a script is not told the run did what it asked.
[[noreturn]] void RefuseScreenWithJson(std::uint8_t typed) {
    ShortText<> message("Incorrect Option: ");
    AppendChar(message, typed);  // as typed, not upper-cased
    Append(message, " (no screen with --json)");
    ConsoleWriteLine(message);
    NoteQuitExitCode(kExitUsage);
    QuitProgram();
}

// A word that starts with two dashes and is none of the program's words
// ("--jsn", "--JSONX"): no group of letters, so it is reported whole, as
// typed, and the information screen follows, as for a letter not known.
[[noreturn]] void RefuseLongOption(const ShortText<>& word) {
    ShortText<> message("Incorrect Option: ");
    Append(message, word);
    ConsoleWriteLine(message);
    NoteQuitExitCode(kExitUsage);
    ShowInfoScreen();
}

// The letters after the lead of one option group. The first letter ends
// the run: I on the information screen, C on the colour screen, a letter
// not known with its message and then the information screen. With
// --json, I and C are refused: there is no screen to show.
void TakeOptions(const ShortText<79>& group, bool json) {
    for (std::size_t i = 1; i < group.length; ++i) {
        const std::uint8_t typed = group.chars[i];
        const std::uint8_t letter = UpperAscii(typed);
        if (json && (letter == 'I' || letter == 'C')) {
            RefuseScreenWithJson(typed);
        } else if (letter == 'I') {
            ShowInfoScreen();
        } else if (letter == 'C') {
            ShowColourConfig();
        } else {
            ShortText<> message("Incorrect Option: ");
            AppendChar(message, typed);  // as typed, not upper-cased
            ConsoleWriteLine(message);
            NoteQuitExitCode(kExitUsage);  // the information screen still follows
            ShowInfoScreen();
        }
    }
}

[[noreturn]] void ShowUsage() {
    for (const char* line : kUsageLines) ConsoleWriteLine(ShortText<>(line));
    NormalCursor();
    // The cursor stays under the text.
    ExitProgram(kExitUsage);
}

// Position of the last backslash in text, or -1.
int LastBackslash(const PathText& text) {
    for (int i = text.length - 1; i >= 0; --i) {
        if (text.chars[i] == kBackslash) return i;
    }
    return -1;
}

bool ComponentIs(const PathText& text, int start, const char* name) {
    std::size_t k = 0;
    for (std::size_t i = static_cast<std::size_t>(start); i < text.length; ++i, ++k) {
        if (name[k] == '\0' || text.chars[i] != static_cast<std::uint8_t>(name[k])) return false;
    }
    return name[k] == '\0';
}

// The component just finished at the end of text: "." goes with the
// backslash before it; ".." goes with its backslash and the component before
// it, but the root (the drive, or a network path's server and share) in
// front of the backslash at root_end always stays.
void DropDotComponent(PathText& text, std::size_t root_end) {
    const int slash = LastBackslash(text);
    if (slash < 0 || static_cast<std::size_t>(slash) < root_end) return;
    if (ComponentIs(text, slash + 1, ".")) {
        text.length = static_cast<std::uint16_t>(slash);
    } else if (ComponentIs(text, slash + 1, "..")) {
        text.length = static_cast<std::uint16_t>(slash);
        const int before = LastBackslash(text);
        if (before >= 0 && static_cast<std::size_t>(before) >= root_end) text.length = static_cast<std::uint16_t>(before);
    }
}

// "\\SERVER\SHARE\...": a network path, which names its own root (the
// server's share) instead of a drive.
bool IsNetworkPath(const PathText& path) {
    return path.length >= 3 && path.chars[0] == kBackslash && path.chars[1] == kBackslash &&
           path.chars[2] != kBackslash;
}

// The report of a path not found for path, as much of it as a path may
// hold; it ends the run.
void ReportPathNotFound(PathText& full_path, const PathText& path) {
    full_path = path;
    CutTo(full_path, kPathMost);
    ReportIoError(kPathNotFound);
}

}  // namespace

namespace {

// The completion being built: the characters of the whole text (the
// drive, the current directory, the rest of the path) taken one by one as
// if they stood in one text of a PathText's capacity.
struct Completion {
    PathText& result;
    std::size_t whole_length = 0;  // the characters taken, as the whole text would hold them
    bool dots_kept = false;        // "." and ".." stay as typed
    std::size_t root_end = 2;      // where the root ends: "C:", or "\\SERVER\SHARE" once taken
};

void TakeWholeChar(Completion& completion, std::uint8_t ch) {
    if (completion.whole_length == PathText::capacity) return;  // the whole text would be full
    ++completion.whole_length;
    if (ch == kBackslash) {
        if (!completion.dots_kept) DropDotComponent(completion.result, completion.root_end);
        AppendChar(completion.result, kBackslash);
    } else {
        AppendChar(completion.result, UpperAscii(ch));
    }
}

void TakeWholeText(Completion& completion, const PathText& text, std::size_t from) {
    for (std::size_t i = from; i < text.length; ++i) TakeWholeChar(completion, text.chars[i]);
}

// One pass over the pieces: upper case, and each finished component looked
// at. Nothing is copied whole first, the current directory read where the
// drive keeps it, so that only the result takes room on the stack.
// A network path: its server and share as they stand, then the rest with
// "." and ".." taken out, never above the share; no drive, no current
// directory. A share alone that a dot component named is its root folder.
void CompleteNetworkPath(Completion& completion, const PathText& path) {
    PathText& result = completion.result;
    completion.root_end = PathText::capacity;  // nothing of the server or the share is dropped
    std::size_t i = 0;
    std::size_t separators = 0;  // those passed: the two in front, then the one after the server
    for (; i < path.length; ++i) {
        if (path.chars[i] == kBackslash && ++separators == 4) break;
        TakeWholeChar(completion, path.chars[i]);
    }
    completion.root_end = result.length;
    TakeWholeText(completion, path, i);
    if (completion.dots_kept) return;
    DropDotComponent(result, completion.root_end);
    if (result.length == completion.root_end && i < path.length) AppendChar(result, kBackslash);
}

void Complete(Completion& completion, const PathText& path, bool& directory_known) {
    directory_known = true;
    if (IsNetworkPath(path)) {
        CompleteNetworkPath(completion, path);
        return;
    }
    std::uint8_t drive = 0;
    std::size_t rest_from = 0;  // the path after its drive, if it names one
    if (path.length >= 2 && path.chars[1] == kColon) {
        drive = UpperAscii(path.chars[0]);
        rest_from = 2;
    } else {
        drive = CurrentDrive();
    }

    PathText& result = completion.result;
    TakeWholeChar(completion, drive);
    TakeWholeChar(completion, kColon);
    if (rest_from == path.length || path.chars[rest_from] != kBackslash) {
        TakeWholeChar(completion, kBackslash);
        const PathText* const directory = CurrentDirectoryHeld(drive);
        if (directory == nullptr) {
            directory_known = false;
        } else if (directory->length > 0) {
            TakeWholeText(completion, *directory, 0);
            TakeWholeChar(completion, kBackslash);
        }
    }
    TakeWholeText(completion, path, rest_from);
    if (completion.dots_kept) return;
    DropDotComponent(result, completion.root_end);
    if (result.length > 0 && result.chars[result.length - 1] == kColon) {
        AppendChar(result, kBackslash);
    }
}

}  // namespace

PathText ExpandPath(const PathText& path, bool& directory_known) {
    PathText result;
    Completion completion{result};
    Complete(completion, path, directory_known);
    // A path that filled the text was longer still: it stays too long,
    // whatever the dots took out of what was kept. It is then the whole
    // text as typed, dots and all, which fills the text: every character
    // its report shows is one the user gave.
    if (completion.whole_length > kPathMost) {
        result.length = 0;
        Completion whole{result, 0, true};
        Complete(whole, path, directory_known);
    }
    return result;
}

namespace {

// Where SplitPath cuts: the name starts at name_start, the extension at dot
// (the length when there is none).
struct SplitPlaces {
    std::size_t name_start = 0;
    std::size_t dot = 0;
};

SplitPlaces SplitPlacesOf(const PathText& path) {
    SplitPlaces places;
    for (std::size_t i = 0; i < path.length; ++i) {
        if (path.chars[i] == kBackslash || path.chars[i] == kColon) places.name_start = i + 1;
    }
    places.dot = path.length;
    for (std::size_t i = places.name_start; i < path.length && places.dot == path.length; ++i) {
        if (path.chars[i] == kDot) places.dot = i;
    }
    return places;
}

}  // namespace

SplitResult SplitPath(const PathText& path) {
    const SplitPlaces places = SplitPlacesOf(path);
    SplitResult parts;
    parts.directory = SubText(path, 0, places.name_start);
    parts.name = SubText(path, places.name_start, places.dot - places.name_start);
    parts.extension = SubText(path, places.dot, path.length - places.dot);
    return parts;
}

CommandLineState CommandLine;  // written only by ParseCommandLine

namespace {

bool SameText(const ShortText<>& text, const char* word) {
    std::size_t i = 0;
    for (; word[i] != '\0'; ++i) {
        if (i >= text.length || text.chars[i] != static_cast<std::uint8_t>(word[i])) return false;
    }
    return i == text.length;
}

// An argument with an option's lead that holds what no option letter is,
// a dot, a backslash, a colon or a second slash, can only be a name.
bool OptionGroup(const ShortText<>& start) {
    if (start.length == 0 || !IsOptionLead(start.chars[0])) return false;
    for (std::size_t i = 1; i < start.length; ++i) {
        const std::uint8_t ch = start.chars[i];
        if (ch == kDot || ch == kBackslash || ch == kColon || ch == '/') return false;
    }
    return true;
}

// --json before "--", wherever it stands: an option ahead of it already
// knows there is no screen.
bool JsonAsked(int count) {
    for (int i = 1; i <= count; ++i) {
        const ShortText<> start = ArgStart(i);
        if (SameText(start, "--")) return false;
        if (SameText(start, "--json")) return true;
    }
    return false;
}

// The options taken in order, and each name's argument noted. Only an
// argument's start is looked at: no whole path is held on the stack.
[[gnu::noinline]] void TakeArguments() {
    const int count = ArgCount();
    CommandLine.json = JsonAsked(count);
    CommandLine.name_count = 0;
    bool options_end = false;
    for (int i = 1; i <= count; ++i) {
        const ShortText<> start = ArgStart(i);
        if (!options_end && SameText(start, "--")) {
            options_end = true;
        } else if (!options_end && SameText(start, "--json")) {
            // taken before the scan
        } else if (!options_end && OptionGroup(start)) {
            if (start.length > 2 && start.chars[0] == '-' && start.chars[1] == '-') RefuseLongOption(start);
            TakeOptions(ShortText<79>(start), CommandLine.json);
        } else if (CommandLine.name_count < kMostTableNames) {
            CommandLine.name_arguments[CommandLine.name_count++] = static_cast<std::uint16_t>(i);
        }
    }
}

// The folder a completed path names, as the report names it: without the
// backslash behind it, but for a drive's root.
void FolderNamed(PathText& full_path, const PathText& path) {
    full_path = path;
    if (full_path.length > 3 && full_path.chars[full_path.length - 1] == kBackslash) --full_path.length;
}

// Whether a completed path names a folder; one that ends in a backslash
// is asked about as its "." (a drive's root and a share's too).
bool NamesFolder(const PathText& path) {
    PathText asked = path;
    if (asked.length > 0 && asked.chars[asked.length - 1] == kBackslash) AppendChar(asked, kDot);
    std::uint8_t attributes = 0;
    return GetFileAttributes(asked, attributes) == 0 && (attributes & kAttributeFolder) != 0;
}

}  // namespace

void ParseCommandLine() {
    TakeArguments();
    if (CommandLine.name_count == 0) {
        if (!CommandTailWhole()) ReportNamesNotTaken();  // the names did not fit: not "no name"
        ShowUsage();
    }
}

void ReportNamesNotTaken() {
    NormalCursor();
    ConsoleWriteLine(ShortText<>(kNamesNotTaken));
    NoteQuitExitCode(kExitNotListed);
    ExitProgram(QuitExitCode);
}

// The table's name is completed whole: on this host a name or a folder cut
// to 8.3 names another file (or none), so a name longer than DOS allows is
// kept and looked for as it is. The path opened is always the whole path;
// only the screen shortens it.
void CompleteTableName(int name_number, PathText& full_path) {
    full_path.length = 0;
    if (name_number >= 1 && name_number <= CommandLine.name_count) {
        ArgText(CommandLine.name_arguments[name_number - 1], full_path);
    }

    bool directory_known = true;
    const PathText path = ExpandPath(full_path, directory_known);
    if (full_path.length == 0) {
        // An empty name (a shell's ""): no file has it, and DOS refuses it
        // as not found. The report names where it was looked for, the
        // current folder with nothing after it, as a name that ends in a
        // backslash is named.
        full_path = path;
        CutTo(full_path, kPathMost);
        ReportIoError(kFileNotFound);
        return;
    }
    if (TooLongForPath(path)) {
        // Nothing of the name may be lost, so it is not split: a name that
        // is empty by itself still asks for the usage text.
        const SplitPlaces typed = SplitPlacesOf(full_path);
        const int slash = LastBackslash(full_path);
        const bool dot_component = ComponentIs(full_path, slash + 1, ".") || ComponentIs(full_path, slash + 1, "..");
        const bool folder_form = full_path.length > 0 && full_path.chars[full_path.length - 1] == kBackslash;
        if (typed.dot == typed.name_start && !dot_component && !folder_form) ShowUsage();
        ReportPathNotFound(full_path, path);
        return;
    }
    // Its directory, name and extension (SplitPath) put together again are
    // the path itself: only a missing extension is added.
    const SplitPlaces parts = SplitPlacesOf(path);
    const bool folder_form = path.chars[path.length - 1] == kBackslash;  // a folder or a drive
    if (parts.dot == parts.name_start && !folder_form) ShowUsage();  // only an extension
    // Not a path the host could open, or not the one the user gave: no
    // file is looked for, so none other is found. (A name that reached the
    // program came whole, also from a command line that did not fit: only
    // names after it were left out, and ReportNamesNotTaken says so.)
    const bool trusted = directory_known;
    if (folder_form) {
        if (trusted && NamesFolder(path)) {
            FolderNamed(full_path, path);
            ReportFolder();
        }
        ReportPathNotFound(full_path, path);
        return;
    }
    full_path = path;  // upper case already: ExpandPath made it so
    const bool extension_added = parts.dot == path.length;
    if (extension_added) Append(full_path, ".DBF");
    if (!trusted || TooLongForPath(full_path)) {
        ReportPathNotFound(full_path, full_path);
        return;
    }

    // A folder is not a table, whether the name or the name with .DBF is
    // it; the table beside a folder of its name is the table.
    std::uint8_t attributes = 0;
    const std::uint16_t status = GetFileAttributes(full_path, attributes);
    if (status == 0 && (attributes & kAttributeFolder) != 0) {
        FolderNamed(full_path, full_path);
        ReportFolder();
    }
    if (status != 0 && extension_added && NamesFolder(path)) {
        FolderNamed(full_path, path);
        ReportFolder();
    }
}
