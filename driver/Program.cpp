// The program's entry: start-up, the command line, then each table named
// in turn (its listing, or its structure as JSON) and the way out.
#include "driver/Program.h"

#include "driver/CommandLine.h"
#include "driver/StructureJson.h"
#include "run/ColourScheme.h"
#include "run/Run.h"
#include "listing/FieldPager.h"
#include "platform/dos/Console.h"
#include "platform/dos/Dos.h"
#include "screen/Adapter.h"
#include "screen/Cursor.h"
#include "table/DbfStructure.h"
#include "table/TableChecks.h"

namespace {

// The table the run is at. Written only here.
struct TableRunState {
    int name_number;      // 1 to CommandLine.name_count
    bool json_written;    // its JSON object has gone out
    bool listing_shown;   // a listing has been drawn on the screen
};

TableRunState table_run;

// One table: its name completed, the table read, its listing (or JSON);
// a report or a quit key ends it as the end of a program would.
void ShowOneTable() {
    // Each table starts from a reader that has read none, as the first.
    if (table_run.name_number > 1) ForgetTableRead();
    CompleteTableName(table_run.name_number, FullPath);
    OpenTable(FullPath);
    // Whatever the reader found, the listing shows it; a table that is not
    // whole is listed as far as it goes, with what its checks found, and
    // the run ends with kExitNotListed.
    ReadStructure();
    CheckTable();
    if (!TableWhole()) NoteQuitExitCode(kExitNotListed);
    if (CommandLine.json) {
        WriteStructureJson(CommandLine.name_arguments[table_run.name_number - 1]);
        table_run.json_written = true;
    } else {
        table_run.listing_shown = true;
        ListFields();
    }
    CloseFile(TableFile);
    (void)TakeIoStatus();  // the close's status is not looked at
}

// Whether a part's exit code ends the whole run: the break (255), a
// terminal that hung up, a run-time error; a report (1) or a listing (0)
// lets the next table follow.
bool EndsTheRun(std::uint8_t code) { return code != kExitListed && code != kExitNotListed; }

}  // namespace

void StruvuMain() {
    ConsoleStartUp();
    InitScreen();
    SelectScheme();
    ParseCommandLine();
    table_run = TableRunState{};
    // Each name in turn, as a program of its own, so that a report ends
    // only its table. On the screen, a listing already drawn waits at the
    // prompt before the next table's report or listing takes its place.
    bool reported = false;  // the last table ended with its report
    for (int name = 1; name <= CommandLine.name_count; ++name) {
        if (CommandLine.json && JsonOutputFailed()) break;  // nothing more reaches the output
        if (table_run.listing_shown) TablePrompt();
        if (reported) HideCursor();  // the report showed it again
        table_run.name_number = name;
        table_run.json_written = false;
        const std::uint8_t code = RunAsProgram(ShowOneTable);
        if (EndsTheRun(code)) ExitProgram(code);
        if (QuitCalled) QuitProgram();  // a quit key at a prompt ends every listing
        reported = code != kExitListed;
        if (reported) {
            NoteQuitExitCode(kExitNotListed);
            if (CommandLine.json && !table_run.json_written) WriteErrorJson(CommandLine.name_arguments[name - 1]);
        }
    }
    if (!CommandTailWhole()) {
        if (table_run.listing_shown) TablePrompt();
        ReportNamesNotTaken();
    }
    // After a report the cursor stays where the report left it, under its
    // line, as a report that ends a run leaves it.
    if (reported) ExitProgram(QuitExitCode);
    QuitProgram();
}
