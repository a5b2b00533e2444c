// The run's shared state: the table's completed path, the exit code of the
// common way out, and the way out itself.
#include "run/Run.h"

#include "platform/dos/Console.h"
#include "platform/dos/Dos.h"
#include "screen/Cursor.h"

constinit PathText FullPath;              // written only by ParseCommandLine
std::uint8_t QuitExitCode = kExitListed;  // written only by NoteQuitExitCode

bool QuitCalled = false;  // written only by QuitProgram

void NoteQuitExitCode(std::uint8_t code) {
    if (QuitExitCode == kExitListed) QuitExitCode = code;
}

void QuitProgram() {
    QuitCalled = true;
    NormalCursor();
    // The screen stays as drawn; the cursor waits at the start of row 24.
    GotoXY(1, 24);
    ExitProgram(QuitExitCode);
}
