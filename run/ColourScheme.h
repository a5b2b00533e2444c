// The colours: the stored ColourSettings in the program's initialised data,
// and the ActiveScheme the listing is drawn with, chosen once at start-up.
#pragma once

#include <cstdint>

#include "platform/dos/SettingsStore.h"
#include "platform/dos/ShortText.h"

struct ColourPair {
    std::uint8_t fg;  // foreground colour number; 128 and above blink
    std::uint8_t bg;  // background colour number
};

struct ColourSet {
    ColourPair frame;
    ColourPair data;
    ColourPair label;
};

// The stored colours, as the program file holds them. The marker in front
// lets the colour configuration screen find the record in the program file.
struct ColourSettingsRecord {
    std::uint8_t marker[16];              // occurs exactly once in the program file
    ColourSet current_set;                // the colours in use
    ShortText<11> item_labels[3];         // "   Frame   ", "   Data    ", "   Labels  "
    ShortText<40> item_descriptions[3];   // "Frame", "Data in DBase Header", "Display Labels"
};

// Initialised data. The one write in a run is SelectScheme's, before
// anything is drawn: the CurrentSet saved for the user apart from the
// program file, where the host keeps one.
extern ColourSettingsRecord ColourSettings;

// The CurrentSet as the settings service keeps it: the six bytes at their
// distance from the marker, and the pairs a save can write (a foreground 0
// to 15, blinking or not, on a background 0 to 7).
SettingsRecord CurrentSetRecord();

// The three pairs the listing is drawn with. Written only by SelectScheme.
struct ActiveSchemeState {
    ColourPair frame;  // the frame, rules, divider and junctions
    ColourPair label;  // the labels and column headings
    ColourPair data;   // the summary values, the field rows, the page prompt
};
extern ActiveSchemeState ActiveScheme;

// Hides the cursor, takes the CurrentSet saved for the user where there is
// one, and fills the ActiveScheme: white on black for all three on the
// monochrome segment, else the CurrentSet byte for byte.
void SelectScheme();
