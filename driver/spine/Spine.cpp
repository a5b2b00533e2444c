// The spine: the table's completed path, the exit code of the common way
// out, and the way out itself.
#include "driver/spine/Spine.h"

#include "platform/dos/Console.h"
#include "platform/dos/Dos.h"
#include "screen/Cursor.h"

// A path is 4 KiB of which a run uses its first few dozen bytes: the ELF
// release link puts it behind the start-up state (see below), where those
// bytes fall on a page a run touches anyway.
#if defined(__ELF__)
[[gnu::section(".bss.startup_path.tail")]]
#endif
constinit PathText FullPath;              // written only by ParseCommandLine
// A byte alone would take a page of its own; the ELF release link puts it
// with the start-up state (platform/host/StartupLayout.ld), on a page a run
// touches anyway.
#if defined(__ELF__)
[[gnu::section(".bss.startup_path")]]
#endif
std::uint8_t QuitExitCode = kExitListed;  // written only by NoteQuitExitCode

void NoteQuitExitCode(std::uint8_t code) {
    if (QuitExitCode == kExitListed) QuitExitCode = code;
}

void QuitProgram() {
    NormalCursor();
    // The screen stays as drawn; the cursor waits at the start of row 24.
    GotoXY(1, 24);
    ExitProgram(QuitExitCode);
}
