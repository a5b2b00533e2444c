// The spine: the table's completed path and the common way out.
#include "driver/Spine.h"

#include "platform/Console.h"
#include "platform/Dos.h"
#include "screen/Cursor.h"

ShortText<79> FullPath;  // written only by ParseCommandLine

void QuitProgram() {
    NormalCursor();
    // The screen stays as drawn; the cursor waits at the start of row 24.
    GotoXY(1, 24);
    ExitProgram(0);
}
