// The listing run on the test machine: program state set as the reader and
// the scheme would leave it, then the listing.
#include "tests/listing/ListingRun.h"

#include <cstring>
#include <vector>

#include "run/Run.h"
#include "listing/FieldPager.h"
#include "screen/Adapter.h"
#include "table/TableChecks.h"

namespace {

// The case for the current run. ListingProgram takes no parameters, so RunListing hands the case
// over through this pointer: set before the run, null again after it.
const ListingCase* current = nullptr;

// The reader's view of the file: the header image, the descriptors that
// lie whole in the file, and the count from the header length as the reader
// computes it (-1 to 2046).
void LoadTable(const ListingCase& listing) {
    const std::vector<std::uint8_t> bytes = TableBytes(listing.table);
    FieldTable = FieldTableState{};
    // An image shorter than 32 bytes fills just the front of the header; the rest keeps the zeros
    // of the reset above.
    std::memcpy(&FieldTable.header, bytes.data(), bytes.size() < 32 ? bytes.size() : 32);
    const auto header_length = static_cast<std::uint16_t>(FieldTable.header.header_length[0] |
                                                          FieldTable.header.header_length[1] << 8);
    // Division truncates toward zero: header length 0 gives -33 / 32 = -1, 193 gives 160 / 32 = 5,
    // and 65535 gives 65502 / 32 = 2046.
    FieldTable.field_count = static_cast<std::int16_t>((static_cast<int>(header_length) - 33) / 32);
    if (listing.field_count) FieldTable.field_count = *listing.field_count;

    std::uint16_t whole = 0;
    // Fields count from 1 and the header takes the first 32 bytes, so descriptor i starts at byte
    // 32 * i. Field 5 needs an image of at least 192 bytes.
    for (int i = 1; i <= kMaxFields && bytes.size() >= static_cast<std::size_t>(32 * (i + 1)); ++i) {
        std::memcpy(&FieldTable.fields[i], bytes.data() + 32 * i, 32);
        // Descriptors beyond the field count are copied too but do not raise whole; a count of 0
        // or -1 leaves it 0.
        if (i <= FieldTable.field_count) whole = static_cast<std::uint16_t>(i);
    }
    ReadStatus = listing.read_status.value_or(ReadStatusState{true, 32, true, whole});
    DisplayPath = ShortText<>(listing.path.c_str());
    Findings = FindingsState{};
    for (const std::string& text : listing.findings) {
        // Findings past kFindingsKept still raise the total, so total can exceed kept_count.
        if (Findings.kept_count < kFindingsKept) {
            Findings.kept[Findings.kept_count++] = {"test", ShortText<kFindingChars>(text.c_str()), true};
        }
        ++Findings.total;
        Findings.loses_data = true;
    }
}

void ListingProgram() {
    InitScreen();
    SelectScheme();
    LoadTable(*current);
    // This has to follow SelectScheme, whose choice would otherwise replace the case's scheme.
    if (current->scheme) ActiveScheme = *current->scheme;
    if (current->step != nullptr) {
        current->step();
    } else {
        ListFields();
    }
    QuitProgram();
}

}  // namespace

ListingCase CustomerCase() {
    ListingCase listing;
    listing.table.fields = CustomerFields();
    listing.table.record_count = 987;
    listing.table.record_length = 87;
    listing.table.year = 89;
    listing.table.month = 3;
    listing.table.day = 7;
    return listing;
}

ListingCase NumberedCase(std::size_t count) {
    ListingCase listing = CustomerCase();
    // The record length stays at 87, whatever the widths of the new fields add up to.
    listing.table.fields = NumberedFields(count);
    return listing;
}

TestMachineResult RunListing(const ListingCase& listing, TestMachineSetup setup) {
    current = &listing;
    TestMachineResult result = RunOnTestMachine(setup, ListingProgram);
    current = nullptr;
    return result;
}

std::string Rows(const Page& page, int from, int to) {
    std::string text;
    for (int row = from; row <= to; ++row) text += ScreenRow(page, row) + "\n";
    return text;
}

std::string Cells(const Page& page, int column, int row, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>(CharAt(page, column + i, row));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The letters fit the three default colours. Under another scheme cells come out as '?', so a test
// with its own pairs reads AttrAt instead.
std::string AttrRow(const Page& page, int row) {
    std::string letters;
    for (int column = 1; column <= 80; ++column) {
        switch (AttrAt(page, column, row)) {
            case 0x09: letters += 'f'; break;
            case 0x0C: letters += 'l'; break;
            case 0x0F: letters += 'd'; break;
            default: letters += '?'; break;
        }
    }
    return letters;
}
