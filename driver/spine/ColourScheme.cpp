// The stored colour record and the choice of the active scheme.
#include "driver/spine/ColourScheme.h"

#include "platform/pc/Machine.h"
#include "screen/Adapter.h"
#include "screen/Cursor.h"

// Kept in the program file's initialised data (not constant, so it is not
// folded into code): the marker in front lets the colour configuration
// screen find the record in the program file. The marker's bytes are given
// one by one so that they occur nowhere else in the program.
constinit ColourSettingsRecord ColourSettings = {
    {'S', 'T', 'R', 'U', 'V', 'U', ' ', 'c', 'o', 'l', 'o', 'u', 'r', 's', 0x01, 0x1A},
    {{9, 0}, {15, 0}, {12, 0}},
    {"   Frame   ", "   Data    ", "   Labels  "},
    {"Frame", "Data in DBase Header", "Display Labels"},
};

ActiveSchemeState ActiveScheme;  // written only by SelectScheme

void SelectScheme() {
    HideCursor();
    if (ScreenAdapter.segment == kMonoSegment) {
        // A monochrome display: white on black, whatever is stored.
        constexpr ColourPair kWhiteOnBlack{15, 0};
        ActiveScheme.frame = kWhiteOnBlack;
        ActiveScheme.data = kWhiteOnBlack;
        ActiveScheme.label = kWhiteOnBlack;
        return;
    }
    const ColourSet& current = ColourSettings.current_set;
    ActiveScheme.frame = current.frame;
    ActiveScheme.data = current.data;
    ActiveScheme.label = current.label;
}
