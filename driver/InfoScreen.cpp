// The information screen: title, version, the kind of file, and the stored
// colour pairs each drawn in its own colours; the run ends a second later.
#include "driver/InfoScreen.h"

#include "run/ColourScheme.h"
#include "run/Run.h"
#include "platform/dos/Console.h"
#include "platform/dos/Handles.h"
#include "screen/Drawing.h"
#include "screen/Window.h"

namespace {

struct InfoLine {
    std::uint8_t row;
    const char* text;
    ColourPair colours;
};

void WriteLine(const InfoLine& line) {
    WriteCentred(1, 80, line.row, line.colours.fg, line.colours.bg, ShortText<>(line.text));
}

}  // namespace

void ShowInfoScreen() {
    // Rows 1 to 24 only: row 25 keeps the line the command was typed on.
    ClearWindow(1, 1, 80, 24, 15, 0, ' ');

    // The colour lines read the stored pairs, not the active scheme, so
    // they show their own colours on a monochrome display as well.
    const ColourSet& current = ColourSettings.current_set;
    const InfoLine lines[] = {
        {1, "STRUVU - 3.1", {14, 0}},
        {2, "The Colorful DBase Structure Listing Program !", {13, 0}},
        {15, "This program will work with DBase III and III+ \".DBF\" Files", {11, 0}},
        {16, "and with dBASE IV, 5 and 7, FoxBASE, FoxPro 2, Visual FoxPro and SIx", {11, 0}},
        {18, "Current Color Definitions", current.frame},
        {19, "Current Frame Color", current.frame},
        {20, "Current Data Color ", current.data},
        {21, "Current Label Color", current.label},
    };
    for (const InfoLine& line : lines) WriteLine(line);

    // The second is for someone looking at the screen: output that goes to a
    // file or a pipe is not waited on.
    if (HandleIsConsole(kStandardOutputHandle)) Delay(1000);
    QuitProgram();
}
