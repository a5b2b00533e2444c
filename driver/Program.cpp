// The program's entry: start-up, the command line, the table, the listing
// and the way out, in that order.
#include "driver/Program.h"

#include "driver/spine/ColourScheme.h"
#include "driver/CommandLine.h"
#include "driver/spine/Spine.h"
#include "listing/FieldPager.h"
#include "platform/dos/Console.h"
#include "platform/dos/Dos.h"
#include "screen/Adapter.h"
#include "table/DbfStructure.h"

void StruvuMain() {
    ConsoleStartUp();
    InitScreen();
    SelectScheme();
    ParseCommandLine(FullPath);
    OpenTable(FullPath);
    // Whatever the reader found, the listing shows it; a table not read
    // whole is listed as far as it goes and the run ends with kExitNotListed.
    ReadStructure();
    const bool whole = ReadStatus.ok && FieldTable.field_count >= 0 &&
                       FieldTable.field_count <= kMaxFields;
    if (!whole) NoteQuitExitCode(kExitNotListed);
    ListFields();
    CloseFile(TableFile);
    (void)TakeIoStatus();  // the close's status is not looked at
    QuitProgram();
}
