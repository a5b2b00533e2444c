// Fuzz target: the table reader and the whole listing. The input is a table
// file's bytes; the program lists it on the test machine, in colour and on a
// monochrome display, paging through every page. What must always hold: the
// run ends through the program's own ways out, the listing is drawn inside
// its page and the other video page is untouched, the FieldTable holds
// exactly the file's bytes where the reader reached and zeros elsewhere,
// and the reader's status says what happened.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "driver/Program.h"
#include "fuzz/FuzzSupport.h"
#include "platform/pc/Machine.h"
#include "platform/test/TestMachine.h"
#include "table/DbfStructure.h"
#include "tests/support/ProgramRun.h"

namespace {

constexpr std::uint8_t kBlank = ' ';
constexpr std::uint8_t kPlainAttribute = 0x07;

// The listing frame's corners: rows 1 and 24, columns 1 and 80.
constexpr std::uint8_t kTopLeft = 0xD6;      // ╓
constexpr std::uint8_t kTopRight = 0xB7;     // ╖
constexpr std::uint8_t kBottomLeft = 0xD3;   // ╙
constexpr std::uint8_t kBottomRight = 0xBD;  // ╜

const std::string& Folder() {
    static const std::string folder = ScratchFolder();
    return folder;
}

bool PageIsBlank(const std::uint8_t* page) {
    for (std::size_t i = 0; i < kVideoPageBytes; i += 2) {
        if (page[i] != kBlank || page[i + 1] != kPlainAttribute) return false;
    }
    return true;
}

// The slots hold the file's bytes as far as the reader may go: the
// descriptors behind a whole header of an accepted version, up to the field
// count and the slots there are, stopping after the first short one.
void CheckFieldTable(const std::uint8_t* data, std::size_t size) {
    std::uint8_t header[32] = {};
    if (size > 0) std::memcpy(header, data, std::min<std::size_t>(size, 32));
    Require(std::memcmp(&FieldTable.header, header, 32) == 0, "the header image is the file's first bytes");

    const bool header_whole = size >= 32;
    const bool version_accepted = header_whole && (data[0] == 0x03 || data[0] == 0x83);
    constexpr std::size_t kSlots = std::size(FieldTable.fields) - 1;
    const std::size_t wanted =
        version_accepted ? std::min<std::size_t>(std::max<int>(FieldTable.field_count, 0), kSlots) : 0;
    bool stopped = false;
    std::size_t whole = 0;
    for (std::size_t slot = 1; slot <= kSlots; ++slot) {
        std::uint8_t expected[32] = {};
        const std::size_t at = 32 * slot;
        if (slot <= wanted && !stopped && at < size) {
            const std::size_t available = std::min<std::size_t>(size - at, 32);
            std::memcpy(expected, data + at, available);
            if (available == 32) ++whole;
            stopped = available < 32;
        } else if (slot <= wanted) {
            stopped = true;
        }
        Require(std::memcmp(&FieldTable.fields[slot], expected, 32) == 0,
                "each slot holds its descriptor's bytes where the reader reached, else zeros");
    }

    Require(ReadStatus.header_whole == header_whole, "the status says whether the header was whole");
    Require(ReadStatus.fields_read == whole, "the status counts the descriptors read whole");
    if (!header_whole) {
        Require(!ReadStatus.ok && ReadStatus.status == size, "a short header: not ok, its byte count");
    } else if (!version_accepted) {
        Require(!ReadStatus.ok && ReadStatus.status == 256 + data[0], "a refused version: not ok, 256 + it");
    } else {
        Require(ReadStatus.ok == !stopped, "ok exactly when every descriptor wanted was read whole");
    }
}

void ListOn(AdapterModel adapter, std::uint8_t video_mode, const std::uint8_t* data, std::size_t size) {
    TestMachineSetup setup;
    setup.adapter = adapter;
    setup.video_mode = video_mode;
    setup.args = {"FUZZ"};
    setup.drives = {TestDrive{'C', Folder(), ""}};
    setup.keys.assign(64, ' ');  // every page; then the script's end answers Esc
    const TestMachineResult result = RunStruvu(setup);

    Require(result.exit_code == 0 || result.exit_code == 1, "the run ends through the program's own way out");
    Require(result.console_text.find("Error Reported") == std::string::npos, "a readable file is no I/O error");
    Require(result.page_drawn, "the listing is drawn");
    const auto corner = [&](int column, int row) { return CharAt(result.screen, column, row); };
    Require(corner(1, 1) == kTopLeft && corner(80, 1) == kTopRight && corner(1, 24) == kBottomLeft &&
                corner(80, 24) == kBottomRight,
            "the listing's frame stands whole in its page");

    const MachineState& machine = MachineView();
    const std::uint8_t* other = video_mode == 7 ? machine.colour_page : machine.mono_page;
    Require(PageIsBlank(other), "nothing is written into the other video page");
    Require(machine.cursor_column >= 1 && machine.cursor_column <= 80 && machine.cursor_row >= 1 &&
                machine.cursor_row <= 25,
            "the cursor stays on the screen");
    CheckFieldTable(data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteHostFile(Folder() + "/FUZZ.DBF", data, size);
    ListOn(AdapterModel::Vga, 3, data, size);
    ListOn(AdapterModel::Mda, 7, data, size);
    return 0;
}
