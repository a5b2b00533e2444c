// Fuzz target: the table reader and the whole listing. The input is a table
// file's bytes; the program lists it on the test machine, in colour and on a
// monochrome display, paging through every page. What must always hold: the
// run ends through the program's own ways out, the listing is drawn inside
// its page and the other video page is untouched, the FieldTable holds
// exactly the file's bytes where the reader reached and zeros elsewhere,
// the reader's status says what happened, and every page shows its fields'
// names, types, lengths and decimals in their columns.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "driver/Program.h"
#include "fuzz/FuzzSupport.h"
#include "platform/pc/Machine.h"
#include "platform/test/TestMachine.h"
#include "screen/NumberText.h"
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

// The slots hold the file's bytes as far as the reader may go: the rest of
// the header behind a whole header of a dialect the program reads, up to
// the header length or the file's end, and zeros after them.
void CheckFieldTable(const std::uint8_t* data, std::size_t size) {
    std::uint8_t header[32] = {};
    if (size > 0) std::memcpy(header, data, std::min<std::size_t>(size, 32));
    Require(std::memcmp(&FieldTable.header, header, 32) == 0, "the header image is the file's first bytes");

    const bool header_whole = size >= 32;
    const bool version_accepted = header_whole && DialectOfTable().name != nullptr;
    const std::size_t header_length = header_whole ? (data[8] | data[9] << 8) : 0;
    const std::size_t wanted = version_accepted && header_length > 32 ? header_length - 32 : 0;
    const std::size_t reached = std::min(wanted, size > 32 ? size - 32 : 0);
    const auto* tail = reinterpret_cast<const std::uint8_t*>(&FieldTable.fields[1]);
    const std::size_t tail_room = sizeof FieldTable.fields - sizeof FieldTable.fields[0];
    Require(reached == 0 || std::memcmp(tail, data + 32, reached) == 0, "the rest of the header is the file's bytes");
    Require(std::all_of(tail + reached, tail + tail_room, [](std::uint8_t b) { return b == 0; }),
            "bytes no read reached are zero");

    Require(ReadStatus.header_whole == header_whole, "the status says whether the header was whole");
    Require(ReadStatus.fields_read * 32u <= reached, "the descriptors counted read whole were read");
    Require(FieldsListed() >= 0 && FieldsListed() <= FieldTable.field_count, "no more fields listed than counted");
    if (!header_whole) {
        Require(!ReadStatus.ok && ReadStatus.status == size, "a short header: not ok, its byte count");
    } else if (!version_accepted) {
        Require(!ReadStatus.ok && ReadStatus.status == 256 + data[0], "a refused version: not ok, 256 + it");
    } else {
        Require(ReadStatus.ok == (reached == wanted), "ok exactly when the header was read to its length");
    }
}

// Field i's row on the screen that shows its page: its name from column 3
// (43 in the right half; one too long for its 24 cells cut with »), the
// type letter 25 cells on, the length right-justified to end 31 cells on,
// the decimals from 34 cells on, as the reader holds them.
void CheckFieldRow(const std::array<std::uint8_t, kVideoPageBytes>& screen, std::int16_t i) {
    const int k = (i - 1) % 32;
    const int column = k < 16 ? 3 : 43;
    const int row = 8 + k % 16;
    const auto at = [&](int offset) { return CharAt(screen, column + offset, row); };
    const TableField field = FieldAt(i);
    const ShortText<kMaxNameBytes> name =
        FieldTable.layout == DescriptorLayout::kBytes48 ? field.name : ShortText<kMaxNameBytes>(ShownFieldName(i));
    constexpr std::size_t kNameRoom = 24;
    const std::size_t shown = name.length <= kNameRoom ? name.length : kNameRoom - 1;
    for (std::size_t c = 0; c < shown; ++c) {
        Require(at(static_cast<int>(c)) == name.chars[c], "a field row shows the field's name");
    }
    if (name.length > kNameRoom) Require(at(kNameRoom - 1) == 175, "a name too long for its cells ends in »");
    Require(at(25) == field.type, "a field row shows the field's type letter");
    const ShortText<11> length = NumberText(field.length);
    for (std::size_t c = 0; c < length.length; ++c) {
        Require(at(32 - static_cast<int>(length.length) + static_cast<int>(c)) == length.chars[c],
                "a field row shows the field's length, right-justified under Len");
    }
    const ShortText<11> decimals = NumberText(field.decimals);
    for (std::size_t c = 0; c < decimals.length; ++c) {
        Require(at(34 + static_cast<int>(c)) == decimals.chars[c], "a field row shows the field's decimals");
    }
}

// Each page is shown once, at its prompt or, the last, at the end: the
// fields of page p (from 0) on the screen shown p-th.
void CheckFieldRows(const TestMachineResult& result) {
    const std::int16_t listed = FieldsListed();
    const std::size_t pages = static_cast<std::size_t>((listed + 31) / 32);
    Require(result.shown.size() >= pages, "every page of fields is shown");
    for (std::int16_t i = 1; i <= listed; ++i) {
        CheckFieldRow(result.shown[static_cast<std::size_t>((i - 1) / 32)].screen, i);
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
    CheckFieldRows(result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteHostFile(Folder() + "/FUZZ.DBF", data, size);
    ListOn(AdapterModel::Vga, 3, data, size);
    ListOn(AdapterModel::Mda, 7, data, size);
    return 0;
}
