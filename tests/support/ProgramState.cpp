// The program's own state put back to its start.
#include "driver/spine/ColourScheme.h"
#include "driver/spine/Spine.h"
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
