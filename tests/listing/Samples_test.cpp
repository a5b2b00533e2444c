// The table writer and the committed samples: the layout the writer gives,
// and samples/ holding exactly what make_samples writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/TableWriter.h"

namespace {

// A file that cannot be opened gives no bytes rather than an error, so a missing sample shows up
// as a mismatch with the bytes the writer makes.
std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Low byte first: 21h 10h reads as 4129. Nothing checks the bounds, so the size has to be asserted
// before a call.
unsigned Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8;
}

TEST(TableWriter, HeaderValuesFollowTheFieldsUnlessGiven) {
    struct Case {
        const char* what;
        TableLayout layout;
        std::size_t file_size;
        unsigned header_length, record_length;
        std::uint32_t records;
    };
    TableLayout two;
    two.fields = {{"A", 'C', 4, 0, 0}, {"B", 'N', 6, 2, 0}};
    TableLayout with_records = two;
    with_records.records = {{"xy", "1.5"}, {"abcdefgh", "12"}};
    TableLayout given = two;
    given.header_length = 4129;
    given.record_length = 65535;
    given.record_count = -1;
    TableLayout cut = with_records;
    cut.truncate_at = 40;
    TableLayout bare = two;
    bare.terminator = false;
    // The header is 32 bytes, 32 for each field and the terminator: 32 + 2 * 32 + 1 = 97. A record
    // is its flag byte and the widths: 1 + 4 + 6 = 11. Two records and the end mark give 97 + 22 +
    // 1 = 120 bytes. Given values change only what the header says, not the file's size, and a cut
    // table still counts both its records.
    const Case cases[] = {
        {"two fields", two, 97, 97, 11, 0},
        {"records, then 1Ah", with_records, 97 + 2 * 11 + 1, 97, 11, 2},
        {"given values", given, 97, 4129, 65535, 0xFFFFFFFF},
        {"cut at 40", cut, 40, 97, 11, 2},
        {"no terminator", bare, 96, 97, 11, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = TableBytes(c.layout);
        ASSERT_EQ(bytes.size(), c.file_size);
        EXPECT_EQ(Word(bytes, 8), c.header_length);
        EXPECT_EQ(Word(bytes, 10), c.record_length);
        // The count is four bytes, read as two words. Word returns unsigned, so shifting FFFFh up
        // by 16 for the count given as -1 stays in range.
        EXPECT_EQ(Word(bytes, 4) | Word(bytes, 6) << 16, c.records);
    }
}

TEST(TableWriter, DescriptorsAndRecordsByteForByte) {
    TableLayout layout;
    layout.version = 0x83;
    layout.year = 124;
    layout.month = 2;
    layout.day = 29;
    layout.fields = {{"ELEVENBYTES", 'C', 4, 0, 0}, {"N", 'N', 5, 1, 0xAA}};
    layout.records = {{"toolong", "2.5"}};
    const std::vector<std::uint8_t> bytes = TableBytes(layout);
    // The record is 1 + 4 + 5 = 10 bytes, and the 1Ah after it is the last one.
    ASSERT_EQ(bytes.size(), 97u + 10u + 1u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4),
              (std::vector<std::uint8_t>{0x83, 124, 2, 29}));
    // A name of eleven bytes fills its place with no zero after it, and the type follows at once.
    EXPECT_EQ(std::string(bytes.begin() + 32, bytes.begin() + 44), "ELEVENBYTESC");
    EXPECT_EQ(bytes[48], 4);
    const std::vector<std::uint8_t> second(bytes.begin() + 64, bytes.begin() + 96);
    // A short name is padded with zeros, never with the field's fill byte; AAh shows only in the
    // bytes that hold neither name, type, width nor decimals.
    const std::vector<std::uint8_t> expected_second = {
        'N', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'N', 0xAA, 0xAA, 0xAA, 0xAA, 5, 1,
        0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(second, expected_second);
    EXPECT_EQ(bytes[96], 0x0D);
    // The blank flag comes first, then "toolong" cut to its four bytes, then "2.5" set to the
    // right in five.
    EXPECT_EQ(std::string(bytes.begin() + 97, bytes.end()), " tool  2.5\x1A");
}

TEST(Samples, CommittedSamplesAreWhatTheWriterMakes) {
    const std::filesystem::path folder = STRUVU_SAMPLES;
    std::vector<std::string> expected_names;
    for (const SampleTable& sample : SampleTables()) {
        SCOPED_TRACE(sample.file_name);
        expected_names.push_back(sample.file_name);
        EXPECT_EQ(FileBytes(folder / sample.file_name), TableBytes(sample.layout))
            << "run make_samples " << folder;
        if (HasMemoField(sample.layout)) {
            EXPECT_EQ(FileBytes(MemoPathOf((folder / sample.file_name).string())), MemoBytes(sample.layout))
                << "run make_samples " << folder;
        }
    }
    // The loop above finds samples that are missing or differ; this list finds a .dbf file in the
    // folder that no sample accounts for.
    std::vector<std::string> found_names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".dbf") found_names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no particular order, so both lists are sorted before they are
    // compared.
    std::sort(expected_names.begin(), expected_names.end());
    std::sort(found_names.begin(), found_names.end());
    EXPECT_EQ(found_names, expected_names);
}

}  // namespace
