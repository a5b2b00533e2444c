// A terminal of our own for the built program (or a copy of it): a tmux
// server on a private socket with one window of a fixed size running a
// plain shell (prompt "$ "), keys sent as a user types them, and the
// screen, its colours, the cursor and the terminal's settings read back.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "tests/support/BuiltProgram.h"

// Whether tmux can be run here at all.
bool TmuxInstalled();

// What tmux knows of the cursor and the modes the program may have changed.
struct CursorState {
    bool visible = false;
    bool autowrap = false;
    int column = -1;  // 0-based, as tmux counts
    int row = -1;
};

// One run of the program: what the shell is to run it with.
struct TerminalRun {
    std::string arguments;    // the command line after the program's name (shell words)
    std::string environment;  // assignments for the program alone, as "NO_COLOR=1"
    std::string before;       // shell commands in the run's script before the program
};

class TmuxTerminal {
public:
    // A folder of its own under /tmp (the shell's HOME and working
    // directory), the server, and the shell at its first prompt. lang is
    // the shell's LANG; empty for none (the C locale).
    TmuxTerminal(int columns, int rows, const std::string& lang = "C.UTF-8");
    // Kills the server and removes the folder, whatever the test did.
    ~TmuxTerminal();
    TmuxTerminal(const TmuxTerminal&) = delete;
    TmuxTerminal& operator=(const TmuxTerminal&) = delete;

    // The server is up and the shell has shown its prompt.
    bool Ready() const { return ready_; }

    // The folder the shell runs in, as a host path and as the program
    // names it (its DOS form).
    const std::string& Folder() const { return folder_; }
    std::string DosFolder() const;
    // Copies a file into the folder.
    bool CopyIn(const std::string& host_path) const;

    // The program the runs start from now on (a host path); until it is
    // set, the built program.
    void UseProgram(const std::string& host_path) { program_ = host_path; }
    // From now on the run's script, once it has noted the program's end,
    // waits instead of ending, so that the program's last screen stays as
    // the program left it (no shell prompt drawn over it).
    void HoldAfterRun() { hold_after_run_ = true; }

    // Types the command that runs a script: the terminal's settings saved,
    // the screen cleared (the cursor at the top left), the program run in
    // the folder by its own process (its pid noted), then its exit status
    // and the settings after it noted.
    void Start(const TerminalRun& run);
    // As Start, but the script takes the shell's place (exec), as a
    // terminal window's own command runs (tmux new-window struvu t.dbf,
    // ssh -t host struvu t.dbf): no process outside the program's process
    // group has a say in it (the group is orphaned), so the system does
    // not let Ctrl-Z stop it. With HoldAfterRun, as the pane then has no
    // shell to go back to.
    void StartInPlaceOfShell(const TerminalRun& run);

    // Types the command line itself, so that the program is a job of the
    // interactive shell (as a user starts it, and as job control sees it):
    // the settings saved, the screen cleared, the program run (its pid
    // noted). NoteJobEnd, typed once the program has ended and the prompt
    // is back, notes its exit status and the settings and clears the
    // screen.
    void StartAsJob(const TerminalRun& run);
    void NoteJobEnd();

    // Keys by tmux's names ("Space", "Enter", "Down", "NPage", "C-c").
    void Keys(std::initializer_list<const char*> keys) const;
    // Text typed as it stands, then Enter.
    void TypeLine(const std::string& text) const;
    void Resize(int columns, int rows) const;

    // Waits, at most ten seconds, until the screen shows the text.
    bool WaitForText(const std::string& text) const;
    // Waits, at most ten seconds, until the shell's prompt stands at the
    // cursor.
    bool WaitForPrompt() const;
    // Waits, at most ten seconds each, until the run's exit status is noted
    // and the shell's prompt stands at the cursor.
    bool WaitForEnd() const;
    // The program's process, once it has started (0 when it has not).
    int ProgramPid() const;

    int ExitStatus() const;       // the status the shell saw; -1 if the run has not ended
    bool SettingsKept() const;    // `stty -a` after the run reads as before it
    std::string SettingsDifference() const;  // both readings, for a failure message

    // The screen's rows (trailing blanks removed by tmux).
    std::vector<std::string> Screen() const;
    // The lines that went up into the scrollback, the oldest first, then
    // the screen's rows; a line the terminal wrapped is one line again, and
    // trailing blanks are removed.
    std::vector<std::string> History() const;
    // The screen with its colours as tmux keeps them (capture-pane -e),
    // trailing blanks kept: their background shows.
    std::string Capture() const;
    CursorState Cursor() const;
    std::string Title() const;  // the pane's title, which a terminal control could set

private:
    void WriteRunScript(const TerminalRun& run);
    std::string Tmux(const std::string& arguments) const;
    std::string ReadFile(const std::string& name) const;

    std::string folder_;
    std::string tmux_;  // the tmux command with its private socket
    std::string program_ = BuiltProgram();
    bool hold_after_run_ = false;
    bool ready_ = false;
};

// One cell of a captured screen: its character (UTF-8) and its SGR state
// as "foreground|background|attributes" (the SGR parameters: "94",
// "38;2;85;85;255", "48;2;0;0;0"; attributes as "1,5,"; "||" in the
// terminal's own colours).
struct StyledCell {
    std::string text;
    std::string style;
    std::string background;  // the background part alone
};
std::vector<std::vector<StyledCell>> CellStyles(const std::string& capture);

// The captured screen's styles as letters, one per cell: the legend's
// letter for the cell's style or, for a blank (whose foreground does not
// show), for "blank|" and its background; otherwise '.' for a character in
// the terminal's own colours, ' ' for a blank on its own background, '?' for
// anything else. Trailing blanks are removed, as the screen rows are.
std::vector<std::string> StylePlane(const std::string& capture,
                                    const std::map<std::string, char>& legend);

// Rows, one per line, for a failure message.
std::string Rows(const std::vector<std::string>& rows);

// Success when the run has left the terminal as it found it: `stty -a` as
// before, the cursor visible, autowrap on, and the shell's prompt at the
// cursor in the terminal's own colours.
::testing::AssertionResult TerminalRestored(const TmuxTerminal& terminal);
