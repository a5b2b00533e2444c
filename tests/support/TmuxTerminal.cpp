// The tmux terminal of the tty and colour tests.
#include "tests/support/TmuxTerminal.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "tests/support/BuiltProgram.h"
#include "tests/support/Shell.h"
#include "tools/TableWriter.h"

namespace {

constexpr int kWaitMs = 10000;  // the longest any wait lasts
constexpr int kPollMs = 20;     // the pause between two looks at the screen

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    // A final line end adds no empty row: "a\nb\n" gives two lines, and so does "a\nb".
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Polls until ready() holds; false when the time is up first.
template <typename Ready>
bool WaitUntil(Ready ready) {
    // The steady clock keeps the limit right even if the system time is set during a wait.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    for (;;) {
        // The condition is looked at before the clock, so it is tried at least once, and once more
        // after the last pause.
        if (ready()) return true;
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

}  // namespace

bool TmuxInstalled() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

TmuxTerminal::TmuxTerminal(int columns, int rows, const std::string& lang) {
    // A short name of letters and digits: the folder's DOS form is then the
    // name in capitals, with no alias.
    char name[] = "/tmp/tXXXXXX";
    // On failure folder_ stays empty and ready_ false, and the destructor then has nothing to
    // undo.
    if (mkdtemp(name) == nullptr) return;
    folder_ = name;
    // The private socket keeps these commands away from a tmux server the user already runs, and
    // -f /dev/null keeps the user's configuration out. The trailing blank is needed because Tmux
    // appends its arguments directly.
    tmux_ = "tmux -S " + ShellWord(folder_ + "/tmux.socket") + " -f /dev/null ";
    // env -i drops the caller's environment, so a NO_COLOR or LANG set there can't alter a test.
    // The prompt set here is the one that the waits below look for.
    std::string shell = "env -i HOME=" + ShellWord(folder_) +
                        " PATH=/usr/local/bin:/usr/bin:/bin TERM=xterm-256color PS1='$ '";
    if (!lang.empty()) shell += " LANG=" + ShellWord(lang);
    shell += " /bin/sh";
    // The session is detached because the tests have no terminal to attach. Its name, run, is the
    // target of every later tmux command. The shell's command line is quoted once more as a whole,
    // since it must reach tmux as one word.
    Tmux("new-session -d -s run -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
         " -c " + ShellWord(folder_) + " " + ShellWord(shell));
    // After "$ " the cursor stands in column 2, while the captured row reads just "$" because tmux
    // drops trailing blanks. Both are checked, so that keys aren't sent before the shell is
    // reading them.
    ready_ = WaitUntil([&] {
        const CursorState cursor = Cursor();
        const std::vector<std::string> screen = Screen();
        return cursor.column == 2 && cursor.row >= 0 &&
               static_cast<std::size_t>(cursor.row) < screen.size() &&
               screen[static_cast<std::size_t>(cursor.row)] == "$";
    });
}

TmuxTerminal::~TmuxTerminal() {
    if (folder_.empty()) return;
    // The server goes first: its socket lies in the folder, and once that is removed no command
    // could reach it.
    Tmux("kill-server");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string TmuxTerminal::Tmux(const std::string& arguments) const {
    // Error output is dropped, so a command that fails typically shows up as empty text, which the
    // callers have to allow for.
    return ShellOutput(tmux_ + arguments + " 2>/dev/null");
}

std::string TmuxTerminal::DosFolder() const {
    std::string dos = "C:";
    for (char c : folder_) {
        if (c == '/') {
            dos += '\\';
        } else if (c >= 'a' && c <= 'z') {
            dos += static_cast<char>(c - 'a' + 'A');
        } else {
            dos += c;
        }
    }
    return dos;
}

bool TmuxTerminal::CopyIn(const std::string& host_path) const {
    std::error_code error;
    const std::filesystem::path from(host_path);
    std::filesystem::copy_file(from, std::filesystem::path(folder_) / from.filename(),
                               std::filesystem::copy_options::overwrite_existing, error);
    // A table's memo file comes with it.
    const std::filesystem::path memo = MemoPathOf(host_path);
    // The memo is tried only after the table was copied; error then holds the result of whichever
    // copy came last.
    if (!error && std::filesystem::exists(memo)) {
        std::filesystem::copy_file(memo, std::filesystem::path(folder_) / memo.filename(),
                                   std::filesystem::copy_options::overwrite_existing, error);
    }
    return !error;
}

void TmuxTerminal::Start(const TerminalRun& run) {
    // The script's stream is closed when WriteRunScript returns, so the file is complete before
    // the shell is told to read it.
    WriteRunScript(run);
    TypeLine("sh \"$HOME/run\"");
}

void TmuxTerminal::StartInPlaceOfShell(const TerminalRun& run) {
    WriteRunScript(run);
    // After exec there is no shell to return to, so no new prompt appears when the script ends.
    // Wait for text or for the exit status here, as WaitForEnd also wants a prompt.
    TypeLine("exec sh \"$HOME/run\"");
}

void TmuxTerminal::WriteRunScript(const TerminalRun& run) {
    // Left over from an earlier run, these would make ExitStatus report an end, and ProgramPid a
    // process, that don't belong to this run.
    std::filesystem::remove(folder_ + "/status");
    std::filesystem::remove(folder_ + "/pid");
    std::ofstream script(folder_ + "/run");
    // The traps run ":" rather than ignoring the signals, because an ignored signal would stay
    // ignored in the program, while a trapped one returns to its default there. The inner sh
    // writes its own pid and then execs env, which execs the program, so the pid noted is the
    // program's. The environment and arguments go in unquoted, to be read as shell words. The
    // status comes last and by a rename: once it can be read, it is whole and stty.after is
    // already written.
    script << "stty -a > \"$HOME/stty.before\"\n"
           << "printf '\\033[H\\033[2J'\n"
           << "ulimit -c 0\n"
           // The script lives on after a break or a quit key that reaches
           // its whole process group, to note what the program did.
           << "trap : INT QUIT\n"
           << run.before << "\n"
           << "sh -c 'echo $$ > \"$HOME/pid\"; exec \"$@\"' sh env " << run.environment << " "
           << ShellWord(program_) << " " << run.arguments << "\n"
           << "status=$?\n"
           << "stty -a > \"$HOME/stty.after\"\n"
           << "echo $status > \"$HOME/status.new\"; mv \"$HOME/status.new\" \"$HOME/status\"\n";
    // The sleep keeps the script from ending, so no prompt is drawn; the destructor's kill-server
    // ends it early.
    if (hold_after_run_) script << "sleep 600\n";
}

void TmuxTerminal::StartAsJob(const TerminalRun& run) {
    std::filesystem::remove(folder_ + "/status");
    std::filesystem::remove(folder_ + "/pid");
    // There is no script here, so nothing runs after the program and the shell's $? remains its
    // status for NoteJobEnd to pick up.
    TypeLine("stty -a > \"$HOME/stty.before\"; printf '\\033[H\\033[2J'; " +
             std::string("sh -c 'echo $$ > \"$HOME/pid\"; exec \"$@\"' sh env ") + run.environment + " " +
             ShellWord(program_) + " " + run.arguments);
}

void TmuxTerminal::NoteJobEnd() {
    // This has to be the next command typed after the job, and $? is saved first, because any
    // other command, stty included, would replace it. The rename comes last, as in the script, so
    // that a visible status means the settings are there too.
    TypeLine("echo $? > \"$HOME/status.new\"; stty -a > \"$HOME/stty.after\"; "
             "mv \"$HOME/status.new\" \"$HOME/status\"");
}

void TmuxTerminal::Keys(std::initializer_list<const char*> keys) const {
    for (const char* key : keys) Tmux(std::string("send-keys -t run ") + key);
}

void TmuxTerminal::TypeLine(const std::string& text) const {
    // With -l tmux sends the text character by character and doesn't look for key names in it, so
    // a word such as "Space" is typed out. Enter has to be a key and is therefore sent on its own
    // without -l.
    Tmux("send-keys -t run -l " + ShellWord(text));
    Tmux("send-keys -t run Enter");
}

void TmuxTerminal::Resize(int columns, int rows) const {
    Tmux("resize-window -t run -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

bool TmuxTerminal::WaitForText(const std::string& text) const {
    return WaitUntil([&] {
        // Each look captures the screen afresh, and the text must lie within one row: text that
        // wraps onto the next is not found.
        for (const std::string& row : Screen()) {
            if (row.find(text) != std::string::npos) return true;
        }
        return false;
    });
}

bool TmuxTerminal::WaitForPrompt() const {
    return WaitUntil([&] {
        const CursorState cursor = Cursor();
        const std::vector<std::string> screen = Screen();
        // Only the start of the row is compared, unlike in the constructor, so remains of the
        // program's screen to the right of the prompt don't matter. Column 2 rules out a prompt
        // with a command already typed after it.
        return cursor.column == 2 && cursor.row >= 0 &&
               static_cast<std::size_t>(cursor.row) < screen.size() &&
               screen[static_cast<std::size_t>(cursor.row)].rfind("$", 0) == 0;
    });
}

bool TmuxTerminal::WaitForEnd() const {
    // The status is awaited first, because the prompt from before the run could still be on the
    // screen. Each wait has its own limit, so the two together can last about twenty seconds.
    return WaitUntil([&] { return ExitStatus() >= 0; }) && WaitForPrompt();
}

std::string TmuxTerminal::ReadFile(const std::string& name) const {
    std::ifstream in(folder_ + "/" + name);
    std::ostringstream text;
    // A file that doesn't exist yet gives empty text, the same as an empty one; the callers read
    // that as "not noted yet".
    text << in.rdbuf();
    return text.str();
}

int TmuxTerminal::ProgramPid() const {
    const std::string pid = ReadFile("pid");
    return pid.empty() ? 0 : std::atoi(pid.c_str());
}

int TmuxTerminal::ExitStatus() const {
    const std::string status = ReadFile("status");
    return status.empty() ? -1 : std::atoi(status.c_str());
}

bool TmuxTerminal::SettingsKept() const {
    const std::string before = ReadFile("stty.before");
    // Without the test for empty, two missing files would compare equal and pass as settings kept.
    return !before.empty() && before == ReadFile("stty.after");
}

std::string TmuxTerminal::SettingsDifference() const {
    return "before:\n" + ReadFile("stty.before") + "after:\n" + ReadFile("stty.after");
}

std::vector<std::string> TmuxTerminal::Screen() const {
    return Lines(Tmux("capture-pane -p -t run"));
}

std::vector<std::string> TmuxTerminal::History() const {
    // -S - starts at the oldest line of the scrollback. -J joins wrapped lines but also keeps
    // trailing blanks, which is why they are removed below.
    std::vector<std::string> lines = Lines(Tmux("capture-pane -p -J -S - -t run"));
    for (std::string& line : lines) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
    }
    return lines;
}

// -e writes the colours as escape sequences and -N keeps trailing blanks, whose background
// CellStyles needs to see.
std::string TmuxTerminal::Capture() const { return Tmux("capture-pane -p -e -N -t run"); }

CursorState TmuxTerminal::Cursor() const {
    std::istringstream in(
        Tmux("display-message -p -t run '#{cursor_flag} #{wrap_flag} #{cursor_x} #{cursor_y}'"));
    CursorState cursor;
    int visible = 0;
    int wrap = 0;
    // The fields are read in the order the format names them. If tmux answers nothing, the cursor
    // keeps its defaults, hidden and at row -1, which is why users of the row test for a negative
    // one first.
    if (in >> visible >> wrap >> cursor.column >> cursor.row) {
        cursor.visible = visible == 1;
        cursor.autowrap = wrap == 1;
    }
    return cursor;
}

std::string TmuxTerminal::Title() const {
    return Tmux("display-message -p -t run '#{pane_title}'");
}

std::vector<std::vector<StyledCell>> CellStyles(const std::string& capture) {
    std::vector<std::vector<StyledCell>> styles(1);
    std::string foreground;
    std::string background;
    // A sorted set makes the style text independent of the order the attributes came in: 5 then 1
    // still reads "1,5,".
    std::set<int> attributes;
    const auto style = [&] {
        std::string text = foreground + "|" + background + "|";
        for (int attribute : attributes) text += std::to_string(attribute) + ",";
        return text;
    };
    std::size_t i = 0;
    while (i < capture.size()) {
        const unsigned char byte = static_cast<unsigned char>(capture[i]);
        if (byte == '\n') {
            // Only the row changes here; colours and attributes carry over the line end until a
            // sequence alters them.
            styles.emplace_back();
            ++i;
            continue;
        }
        if (capture.compare(i, 2, "\x1b[") != 0) {
            // One character: a UTF-8 lead byte and its continuation bytes.
            const std::size_t start = i++;
            while (i < capture.size() && (static_cast<unsigned char>(capture[i]) & 0xC0) == 0x80) ++i;
            styles.back().push_back(StyledCell{capture.substr(start, i - start), style(), background});
            continue;
        }
        // This finds the sequence's final byte. A colon is passed over but doesn't split, so "4:3"
        // stays one parameter, and stoi reads it as 4.
        const std::size_t end = capture.find_first_not_of("0123456789;:", i + 2);
        // A sequence cut off by the end of the text ends the parse, and the cells read so far are
        // kept.
        if (end == std::string::npos) break;
        std::vector<std::string> parameters;
        std::string parameter;
        for (std::size_t at = i + 2; at < end; ++at) {
            if (capture[at] == ';') {
                parameters.push_back(parameter);
                parameter.clear();
            } else {
                parameter += capture[at];
            }
        }
        // The last parameter has no ";" after it. For "\x1b[m" this adds one empty parameter,
        // which counts as 0, a full reset.
        parameters.push_back(parameter);
        if (capture[end] == 'm') {
            for (std::size_t k = 0; k < parameters.size(); ++k) {
                const int p = parameters[k].empty() ? 0 : std::stoi(parameters[k]);
                if (p == 38 || p == 48) {
                    // 38;5;n or 38;2;r;g;b, and the same for the background.
                    std::string colour = parameters[k];
                    // For 38;2;85;85;255 four more parameters belong to the colour, for 38;5;n
                    // two. Moving k past them matters: left in the list, the 5 of 38;5;n would be
                    // taken for an attribute. The bound in the loop covers a sequence that ends
                    // too soon.
                    const std::size_t more = k + 1 < parameters.size() && parameters[k + 1] == "2" ? 4 : 2;
                    for (std::size_t m = 0; m < more && k + 1 < parameters.size(); ++m) {
                        colour += ";" + parameters[++k];
                    }
                    (p == 38 ? foreground : background) = colour;
                } else if (p == 0) {
                    foreground.clear();
                    background.clear();
                    attributes.clear();
                } else if (p == 39) {
                    foreground.clear();
                } else if (p == 49) {
                    background.clear();
                } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) {
                    foreground = std::to_string(p);
                } else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) {
                    background = std::to_string(p);
                } else if (p == 22) {
                    // 22 ends both bold (1) and faint (2); they have no separate codes for going
                    // off.
                    attributes.erase(1);
                    attributes.erase(2);
                } else if (p >= 23 && p <= 29) {
                    // The codes that switch off lie 20 above those that switch on, so 24 removes
                    // 4, the underline.
                    attributes.erase(p - 20);
                } else {
                    attributes.insert(p);
                }
            }
        }
        i = end + 1;
    }
    // The capture's last line end has opened a row that holds nothing.
    if (styles.back().empty()) styles.pop_back();
    return styles;
}

std::vector<std::string> StylePlane(const std::string& capture,
                                    const std::map<std::string, char>& legend) {
    std::vector<std::string> plane;
    for (const std::vector<StyledCell>& row : CellStyles(capture)) {
        std::string letters;
        for (const StyledCell& cell : row) {
            // A blank is looked up by background alone, so a space after red text on the default
            // background gives "blank|" whatever its foreground. The legend comes first and can
            // thus give even the default styles a letter of their own.
            const std::string key = cell.text == " " ? "blank|" + cell.background : cell.style;
            const auto found = legend.find(key);
            if (found != legend.end()) {
                letters += found->second;
            } else if (key == "||") {
                letters += '.';
            } else if (key == "blank|") {
                letters += ' ';
            } else {
                letters += '?';
            }
        }
        while (!letters.empty() && letters.back() == ' ') letters.pop_back();
        plane.push_back(letters);
    }
    return plane;
}

std::string Rows(const std::vector<std::string>& rows) {
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows 1 to 9 get a blank in front so that the bars line up with those of two-digit rows.
        if (i < 9) text += ' ';
        text += std::to_string(i + 1);
        text += " |";
        text += rows[i];
        text += '\n';
    }
    return text;
}

::testing::AssertionResult TerminalRestored(const TmuxTerminal& terminal) {
    if (!terminal.SettingsKept()) {
        return ::testing::AssertionFailure() << "the terminal's settings changed\n"
                                             << terminal.SettingsDifference();
    }
    const CursorState cursor = terminal.Cursor();
    if (!cursor.visible) return ::testing::AssertionFailure() << "the cursor is hidden";
    if (!cursor.autowrap) return ::testing::AssertionFailure() << "autowrap is off";
    // With an empty legend a character shows as '.' only when it has no colour and no attribute at
    // all, so a style left on by the program turns the prompt's "$" into '?'.
    const std::vector<std::string> plane = StylePlane(terminal.Capture(), {});
    const std::size_t row = static_cast<std::size_t>(cursor.row);
    // The negative row is ruled out before the converted value is used as an index.
    if (cursor.row < 0 || row >= plane.size() || plane[row].rfind(".", 0) != 0) {
        return ::testing::AssertionFailure() << "the prompt is not in the terminal's own colours\n"
                                             << Rows(plane);
    }
    return ::testing::AssertionSuccess();
}
