// The 100-field sample on a terminal.
#include "tests/tty/Flds100Run.h"

// The run is given the bare name flds100, while the expected page holds this full path in
// capitals.
std::string Flds100DosPath(const TmuxTerminal& terminal) { return terminal.DosFolder() + "\\FLDS100.DBF"; }

::testing::AssertionResult StartAtFirstPrompt(TmuxTerminal& terminal, const std::string& before) {
    if (!terminal.Ready()) return ::testing::AssertionFailure() << "no terminal";
    // The copy comes before the start, as the listing opens the table at once.
    if (!terminal.CopyIn(SamplePath("flds100.dbf"))) return ::testing::AssertionFailure() << "no table";
    terminal.Start({"flds100", "", before});
    // Success here means only that the run was started; the caller waits for its own text.
    if (!before.empty()) return ::testing::AssertionSuccess();
    if (!terminal.WaitForText("Any Key to Continue")) {
        return ::testing::AssertionFailure() << "no prompt\n" << Rows(terminal.Screen());
    }
    return ::testing::AssertionSuccess();
}
