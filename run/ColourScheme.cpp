// The stored colour record and the choice of the active scheme.
#include "run/ColourScheme.h"

#include <cstddef>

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

namespace {

constexpr std::uint8_t kBlinkBit = 128;

bool PairsASaveWrites(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i + 1 < count; i += 2) {
        if ((bytes[i] & ~(kBlinkBit | 15)) != 0 || bytes[i + 1] > 7) return false;
    }
    return count % 2 == 0;
}

// The CurrentSet the user saved apart from the program file, if any.
void TakeSavedColours() {
    static_assert(sizeof(ColourSet) == 6, "a colour set is six bytes in the program file");
    std::uint8_t bytes[sizeof(ColourSet)];
    if (!LoadSavedSettings(CurrentSetRecord(), bytes)) return;
    ColourSet& current = ColourSettings.current_set;
    current.frame = {bytes[0], bytes[1]};
    current.data = {bytes[2], bytes[3]};
    current.label = {bytes[4], bytes[5]};
}

}  // namespace

SettingsRecord CurrentSetRecord() {
    SettingsRecord record;
    record.marker = ColourSettings.marker;
    record.marker_count = sizeof ColourSettings.marker;
    record.offset = offsetof(ColourSettingsRecord, current_set) - offsetof(ColourSettingsRecord, marker);
    record.count = sizeof(ColourSet);
    record.valid = PairsASaveWrites;
    return record;
}

void SelectScheme() {
    HideCursor();
    TakeSavedColours();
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
