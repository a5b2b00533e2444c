// Runs of the colour configuration screen and stand-in program files.
#include "tests/colours/ConfigRun.h"

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <fstream>

#include "run/ColourScheme.h"
#include "platform/dos/SettingsStore.h"
#include "platform/host/SettingsFile.h"
#include "tests/support/BuiltProgram.h"
#include "tests/support/ProgramRun.h"

// Builds the inputs and reads the results of the colour screen tests. Key scripts are joined into
// one flat list of codes and handed to a run on the test machine, whose page is then compared as
// text. For saving, it makes either a synthetic image with the colour record planted in it or a
// real copy of the built program.
KeyScript Keys(std::initializer_list<KeyScript> keys) {
    KeyScript script;
    for (const KeyScript& key : keys) script.insert(script.end(), key.begin(), key.end());
    return script;
}

KeyScript Repeat(const KeyScript& key, std::size_t count) {
    KeyScript script;
    for (std::size_t i = 0; i < count; ++i) script.insert(script.end(), key.begin(), key.end());
    return script;
}

TestMachineResult RunConfig(const KeyScript& keys, TestMachineSetup setup) {
    setup.args = {"/C"};
    setup.keys = keys;
    // The host's own store: the program file a test names, or the user's file.
    ConnectSettingsStore(HostSettingsStore());
    TestMachineResult result = RunStruvu(setup);
    ConnectSettingsStore(SettingsStore{});
    return result;
}

std::string Rows(const Page& page, int from, int to) {
    std::string text;
    // Both ends count: 3 to 5 gives three lines, and from above to gives an empty string.
    for (int row = from; row <= to; ++row) text += ScreenRow(page, row) + "\n";
    return text;
}

std::size_t MarkerLength() { return sizeof ColourSettings.marker; }

std::size_t CurrentSetOffset() {
    return offsetof(ColourSettingsRecord, current_set) - offsetof(ColourSettingsRecord, marker);
}

std::vector<std::uint8_t> ProgramImage(std::size_t length, std::initializer_list<std::size_t> record_at) {
    // Filler that changes from byte to byte and never spells the marker.
    std::vector<std::uint8_t> image(length);
    // The fixed seed makes equal arguments give identical images, so tests can compare them byte
    // for byte.
    std::uint32_t seed = 12345;
    for (std::uint8_t& byte : image) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(seed >> 16);
    }
    // The record as the program holds it: marker, spare set, current set,
    // and the labels behind them as far as the file reaches.
    const auto* record = reinterpret_cast<const std::uint8_t*>(&ColourSettings);
    for (const std::size_t at : record_at) {
        // A record near the end is cut off instead of growing the image: with length 100 and an
        // offset of 98, only its first two bytes are written.
        for (std::size_t i = 0; i < sizeof ColourSettings && at + i < length; ++i) {
            image[at + i] = record[i];
        }
    }
    return image;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& host_path) {
    std::ifstream in(host_path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    // Opening with ate puts the position at the end, so tellg gives the size; the seek back must
    // precede the read.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

ProgramCopy::ProgramCopy() {
    tree.Folder("bin");
    std::filesystem::copy_file(BuiltProgram(), Path());
    chmod(Path().c_str(), 0755);
}
