// The program's own state put back to its start.
#include "run/ColourScheme.h"
#include "run/Run.h"
#include "table/DbfStructure.h"
#include "tests/support/ProgramRun.h"

void ResetProgramState() {
    FieldTable = FieldTableState{};
    ReadStatus = ReadStatusState{};
    DisplayPath = ShortText<>{};
    TableFile = DosFile{};
    FullPath = ShortText<79>{};
    QuitExitCode = kExitListed;
    QuitCalled = false;
    ActiveScheme = ActiveSchemeState{};
}
