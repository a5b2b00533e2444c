// The table reader on the test machine: what the FieldTable and the
// ReadStatus hold after OpenTable and ReadStructure for good, short, odd
// and oversized tables; the opens that are refused; and the field names.
#include "table/DbfStructure.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "run/Run.h"
#include "platform/dos/CodePage.h"
#include "platform/dos/Console.h"
#include "platform/dos/Dos.h"
#include "platform/host/HostFiles.h"
#include "platform/test/TestMachine.h"
#include "screen/Adapter.h"
#include "table/TableCodePage.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Unprivileged.h"
#include "tools/TableWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The reader's steps of the start-up sequence, on whatever FullPath holds.
void ReadTableProgram() {
    ConsoleStartUp();
    InitScreen();
    OpenTable(FullPath);
    ReadStructure();
}

TableLayout ThreeFields() {
    TableLayout layout;
    layout.fields = {{"NAME", 'C', 30}, {"CITY", 'C', 20}, {"BALANCE", 'N', 10, 2}};
    layout.records = {{"Smith", "Leeds", "12.50"}};
    return layout;
}

TableLayout Customer() {
    TableLayout layout;
    layout.fields = CustomerFields();
    return layout;
}

TableLayout WithVersion(std::uint8_t version) {
    TableLayout layout = ThreeFields();
    layout.version = version;
    return layout;
}

TableLayout Numbered(std::size_t fields, std::optional<std::uint16_t> header_length) {
    TableLayout layout;
    layout.fields = NumberedFields(fields);
    layout.header_length = header_length;
    return layout;
}

Bytes Cut(const TableLayout& layout, std::size_t count) {
    Bytes bytes = TableBytes(layout);
    bytes.resize(count);
    return bytes;
}

// The 32 bytes a read of block `index` (0 the header) leaves in its slot:
// what the file holds there, zeros after the file's end.
Bytes BlockOfFile(const Bytes& file, std::size_t index) {
    Bytes block(32, 0);
    for (std::size_t i = 0; i < 32 && 32 * index + i < file.size(); ++i) block[i] = file[32 * index + i];
    return block;
}

Bytes BytesOf(const void* memory) {
    const auto* from = static_cast<const std::uint8_t*>(memory);
    return Bytes(from, from + 32);
}

// Sets the program's FullPath for a test that runs the reader without the
// command line (tests may set program state).
void UseFullPath(const char* path) {
    ResetProgramState();
    FullPath = ShortText<79>(path);
}

class TableReader : public ::testing::Test {
protected:
    TestMachineResult Read(const char* full_path) {
        UseFullPath(full_path);
        TestMachineSetup setup;
        setup.drives = {tree.Drive('C', "")};
        return RunOnTestMachine(setup, ReadTableProgram);
    }

    TempFolderTree tree;
};

struct ReaderCase {
    const char* what;
    Bytes file;
    bool ok;
    std::uint16_t status;
    std::int16_t field_count;
    bool header_whole;
    std::uint16_t fields_read;
    std::size_t tail_read;  // bytes behind the header read into the slots: up to the header
                            // length or the file's end
};

TEST_F(TableReader, FillsTheFieldTableAsFarAsTheFileAndItsHeaderAllow) {
    const ReaderCase cases[] = {
        {"three fields", TableBytes(ThreeFields()), true, 32, 3, true, 3, 97},
        {"five fields, header length 193", TableBytes(Customer()), true, 32, 5, true, 5, 161},
        {"empty file", {}, false, 0, 0, false, 0, 0},
        {"10 bytes", Cut(ThreeFields(), 10), false, 10, 3, false, 0, 0},
        {"40 bytes: 8 of the first descriptor", Cut(ThreeFields(), 40), false, 8, 3, true, 0, 8},
        {"ends inside the third descriptor", Cut(ThreeFields(), 32 * 3 + 5), false, 5, 3, true, 2, 69},
        {"ends before the third descriptor", Cut(ThreeFields(), 32 * 3), false, 0, 3, true, 2, 64},
        // A version byte of no dialect read: nothing behind the header.
        {"version 02h", TableBytes(WithVersion(0x02)), false, 258, 3, true, 0, 0},
        {"version 77h", TableBytes(WithVersion(0x77)), false, 375, 3, true, 0, 0},
        // The dialects of 32-byte descriptors read as dBASE III is; Visual
        // FoxPro's count ends at the terminator too (this header has no
        // backlink, which the checks name).
        {"version 83h reads like 03h", TableBytes(WithVersion(0x83)), true, 32, 3, true, 3, 97},
        {"version 8Bh: dBASE IV", TableBytes(WithVersion(0x8B)), true, 32, 3, true, 3, 97},
        {"version 30h: Visual FoxPro", TableBytes(WithVersion(0x30)), true, 32, 3, true, 3, 97},
        {"header length 0", TableBytes(Numbered(3, 0)), true, 32, 0, true, 0, 0},
        {"header length 1", TableBytes(Numbered(3, 1)), true, 32, 0, true, 0, 0},
        // Room for one descriptor but not its terminator: none counted.
        {"header length 64", TableBytes(Numbered(3, 64)), true, 32, 0, true, 1, 32},
        {"header length 65", TableBytes(Numbered(3, 65)), true, 32, 1, true, 1, 33},
        {"header length 4129: 128 fields", TableBytes(Numbered(128, 4129)), true, 32, 128, true, 128, 4097},
        {"header length 4161: 129 fields, each read", TableBytes(Numbered(130, 4161)), true, 32, 129, true,
         129, 4129},
        {"header length 65505: 2046 fields, every slot", TableBytes(Numbered(2046, std::nullopt)), true, 32,
         2046, true, 2046, 65473},
        // 130 descriptors in the file, then the terminator and the file's
        // end: the count ends at the terminator, the read of the header
        // length at the file's end.
        {"header length 32801: 130 fields up to the terminator", TableBytes(Numbered(130, 32801)), false, 1,
         130, true, 130, 4161},
        {"header length 65535: 130 fields up to the terminator", TableBytes(Numbered(130, 65535)), false, 1,
         130, true, 130, 4161},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        tree.File("T.DBF", c.file);
        const TestMachineResult result = Read("C:\\T.DBF");

        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.console_text, "");
        EXPECT_EQ(ReadStatus.ok, c.ok);
        EXPECT_EQ(ReadStatus.status, c.status);
        EXPECT_EQ(ReadStatus.header_whole, c.header_whole);
        EXPECT_EQ(ReadStatus.fields_read, c.fields_read);
        EXPECT_EQ(FieldTable.field_count, c.field_count);
        EXPECT_EQ(BytesOf(&FieldTable.header), BlockOfFile(c.file, 0));
        const auto* tail = reinterpret_cast<const std::uint8_t*>(&FieldTable.fields[1]);
        const std::size_t tail_room = sizeof FieldTable.fields - sizeof FieldTable.fields[0];
        for (std::size_t i = 0; i < tail_room; ++i) {
            const std::uint8_t expected = i < c.tail_read ? c.file[32 + i] : 0;
            ASSERT_EQ(tail[i], expected) << "byte " << 32 + i;
        }
    }
}

// Two tables in one run, as several names are listed: the first read,
// forgotten, then the second (FullPath's).
void ReadAfterAnotherProgram() {
    ConsoleStartUp();
    InitScreen();
    OpenTable(PathText("C:\\FIRST.DBF"));
    ReadStructure();
    CloseFile(TableFile);
    TakeIoStatus();
    ForgetTableRead();
    OpenTable(FullPath);
    ReadStructure();
}

Bytes ReaderState() {
    Bytes state(sizeof FieldTable + sizeof ReadStatus);
    std::memcpy(state.data(), &FieldTable, sizeof FieldTable);
    std::memcpy(state.data() + sizeof FieldTable, &ReadStatus, sizeof ReadStatus);
    return state;
}

// A table read after another holds nothing of the one before: the reader's
// state is byte for byte what a read of it alone leaves, whatever the
// first one filled (its descriptors, its header values, its status).
TEST_F(TableReader, ATableReadAfterAnotherIsReadAsIfAlone) {
    struct Case {
        const char* what;
        Bytes first;
        Bytes second;
    };
    TableLayout foxpro = Numbered(200, std::nullopt);
    foxpro.version = 0x30;
    const Case cases[] = {
        {"2046 fields, then 3", TableBytes(Numbered(2046, std::nullopt)), TableBytes(ThreeFields())},
        {"2046 fields, then one cut inside its header", TableBytes(Numbered(2046, std::nullopt)),
         Cut(ThreeFields(), 10)},
        {"130 fields, then one cut inside its second descriptor", TableBytes(Numbered(130, 4161)),
         Cut(ThreeFields(), 32 * 2 + 7)},
        {"128 fields, then an empty file", TableBytes(Numbered(128, 4129)), {}},
        {"Visual FoxPro's 200, then dBASE III's 3", TableBytes(foxpro), TableBytes(ThreeFields())},
        {"3 fields, then 2046", TableBytes(ThreeFields()), TableBytes(Numbered(2046, std::nullopt))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.File("FIRST.DBF", c.first);
        tree.File("T.DBF", c.second);
        Read("C:\\T.DBF");
        const Bytes alone = ReaderState();

        UseFullPath("C:\\T.DBF");
        TestMachineSetup setup;
        setup.drives = {tree.Drive('C', "")};
        const TestMachineResult result = RunOnTestMachine(setup, ReadAfterAnotherProgram);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_TRUE(ReaderState() == alone);
    }
}

TEST_F(TableReader, DecodesTheHeaderValuesLittleEndian) {
    TableLayout layout = ThreeFields();
    layout.record_count = -2;              // FE FF FF FF
    layout.record_length = 0xFFFE;         // unsigned: 65534
    tree.File("T.DBF", TableBytes(layout));
    Read("C:\\T.DBF");
    EXPECT_EQ(RecordCount(), 4294967294u);  // a count, never negative
    EXPECT_EQ(HeaderLength(), 129);
    EXPECT_EQ(RecordLength(), 65534);

    layout.record_count = 0x01020304;
    layout.record_length = 0x0102;
    tree.File("T.DBF", TableBytes(layout));
    Read("C:\\T.DBF");
    EXPECT_EQ(RecordCount(), 0x01020304u);
    EXPECT_EQ(RecordLength(), 0x0102);
}

TEST_F(TableReader, ReadsTheFrontOfATwoGigabyteSparseTable) {
    TableLayout layout = ThreeFields();
    layout.record_count = 35791394;
    tree.File("BIG.DBF", TableBytes(layout));
    std::filesystem::resize_file(tree.HostPath("BIG.DBF"), 0x80000000ULL + 4096);

    const TestMachineResult result = Read("C:\\BIG.DBF");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.console_text, "");
    EXPECT_TRUE(ReadStatus.ok);
    EXPECT_EQ(ReadStatus.fields_read, 3);
    EXPECT_EQ(FieldTable.field_count, 3);
    EXPECT_EQ(RecordCount(), 35791394);
}

struct OpenCase {
    const char* what;
    const char* full_path;
    const char* report;  // the console text; "" when the table opens
};

TEST_F(TableReader, ReportsAnOpenThatFailsAndListsAReadOnlyTable) {
    // As a user without privileges, so that the read-only table is read-only
    // to the user by its permission bits alone (root may write any file).
    RunUnprivileged({tree.Root()}, [this] {
        tree.File("T.DBF", TableBytes(ThreeFields()));
        tree.File("RO.DBF", TableBytes(ThreeFields()));
        tree.ReadOnly("RO.DBF");
        tree.Folder("SUB.DBF");
        tree.Fifo("PIPE.DBF");

        const OpenCase cases[] = {
            {"a table", "C:\\T.DBF", ""},
            {"a read-only table", "C:\\RO.DBF", ""},
            {"a missing file", "C:\\NOSUCH.DBF", "Error Reported #   2 File Not Found : C:\\NOSUCH.DBF\r\n"},
            {"a missing folder", "C:\\NODIR\\T.DBF",
             "Error Reported #   3 Path Not Found : C:\\NODIR\\T.DBF\r\n"},
            {"a drive that does not exist", "Q:\\T.DBF",
             "Error Reported #   3 Path Not Found : Q:\\T.DBF\r\n"},
            {"a folder", "C:\\SUB.DBF", "Error Reported #   5 Access Denied : C:\\SUB.DBF\r\n"},
            {"a FIFO, without blocking", "C:\\PIPE.DBF",
             "Error Reported #   5 Access Denied : C:\\PIPE.DBF\r\n"},
        };
        for (const OpenCase& c : cases) {
            SCOPED_TRACE(c.what);
            const TestMachineResult result = Read(c.full_path);
            const bool opens = c.report[0] == '\0';

            EXPECT_EQ(result.exit_code, opens ? 0 : 1);  // a report: not listed
            EXPECT_EQ(result.console_text, c.report);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(DisplayPath.chars), DisplayPath.length), c.full_path);
            EXPECT_EQ(ReadStatus.ok, opens);
            EXPECT_EQ(FieldTable.field_count, opens ? 3 : 0);
            if (!opens) {
                EXPECT_EQ(result.cursor_start, 6);  // the report restores the normal cursor
                EXPECT_EQ(result.cursor_end, 7);
            }
        }
    });
}

// As a user without privileges: root reads any file.
TEST_F(TableReader, ReportsAFileTheUserMayNotRead) {
    tree.File("T.DBF", TableBytes(ThreeFields()));
    tree.Unreadable("T.DBF");
    RunUnprivileged({tree.Root()}, [this] {
        const TestMachineResult result = Read("C:\\T.DBF");
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.console_text, "Error Reported #   5 Access Denied : C:\\T.DBF\r\n");
    });
}

struct NameCase {
    std::int16_t field;
    std::string expected;  // the name's bytes
};

TEST_F(TableReader, TakesANameUpToItsFirstByteBelow1Fh) {
    TableLayout layout;
    layout.fields = {
        {"CITY"},                               // four letters, then zeros
        {"ABCDEFGHIJK", 'X'},                   // eleven letters, no zero; the type not taken
        {std::string("AB\x1F" "CD")},           // 1Fh belongs to the name
        {std::string("AB\x0A" "CD")},           // 0Ah ends it
        {std::string("A\x1E" "B")},             // so does 1Eh
        {std::string("\x05XY")},                // the first byte is taken whatever it is
        {std::string("N\x8E\xFF")},             // bytes above 7Fh go on
        {std::string("\0AB", 3)},               // a zero first byte does not end it
        {"ABCDEFGHI"},                          // ends at its tenth byte
        {"ABCDEFGHIJ"},                         // at its eleventh
        {std::string("ABCDEFGH\x1F\x1E")},      // 1Fh then 1Eh, late in the name
        {std::string("\xFF\x80\x1E\x01")},      // bytes above 7Fh, then one below 1Fh
        {std::string("AB\0\x1F\x1E" "CD", 7)},   // what follows the end does not count
    };
    tree.File("T.DBF", TableBytes(layout));
    Read("C:\\T.DBF");
    ASSERT_EQ(ReadStatus.fields_read, 13);

    const NameCase cases[] = {
        {1, "CITY"},
        {2, "ABCDEFGHIJK"},
        {3, "AB\x1F" "CD"},
        {4, "AB"},
        {5, "A"},
        {6, "\x05XY"},
        {7, "N\x8E\xFF"},
        {8, std::string("\0AB", 3)},
        {9, "ABCDEFGHI"},
        {10, "ABCDEFGHIJ"},
        {11, "ABCDEFGH\x1F"},
        {12, "\xFF\x80"},
        {13, "AB"},
        {14, "\r"},                    // the terminator's slot
        {15, std::string(1, '\0')},     // a slot no read reached
        {2046, std::string(1, '\0')},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.field);
        const ShortText<11> name = FieldName(c.field);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.chars), name.length), c.expected);
        // No code page: each shows as its bytes stand, also in the field
        // the listing takes.
        const ShortText<kMaxNameBytes> shown = ShownFieldAt(c.field).name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown.chars), shown.length), c.expected);
    }
}

// The file layer reads ahead 4096 bytes, so a table of up to 128 fields
// (4129 bytes of header) costs at most two host reads; with names all in
// ASCII no .cpg is looked for, even with one beside the table.
TEST_F(TableReader, ReadsUpTo128FieldsInTwoHostReads) {
    tree.File("T.DBF", TableBytes(Numbered(128, std::nullopt)));
    tree.File("T.CPG", {'1', '2', '5', '2'});
    const std::uint64_t before = HostReadCalls();
    const TestMachineResult result = Read("C:\\T.DBF");
    EXPECT_LE(HostReadCalls() - before, 2u);
    EXPECT_EQ(result.console_text, "");
    EXPECT_EQ(ReadStatus.fields_read, 128);
    EXPECT_EQ(FieldTable.code_page, kCodePageNone);
}

// Where the names' code page comes from: the .cpg beside the table, else
// the language driver byte, else (in ShownFieldName) UTF-8 for a name that
// is UTF-8. A .cpg that is missing, not a file or names nothing known is
// not used, and is no error.
TEST_F(TableReader, TakesTheNamesCodePageFromTheCpgFileOrTheDriverByte) {
    enum class Cpg { None, Text, Folder, Fifo };
    struct Case {
        const char* what;
        std::string name;  // field 1's bytes
        std::uint8_t driver;
        Cpg cpg;
        std::string cpg_text;
        std::uint16_t code_page;
        std::string shown;  // ShownFieldName(1) as the display shows it
    };
    const std::string utf8 = "Gr\xC3\xB6\xC3\x9F" "e";
    const std::string cp1252 = "Gr\xF6\xDF" "e";
    const std::string cp850 = "Gr\x94\xE1" "e";
    const std::string shown = "Größe";
    const std::string as_they_stand = "Gr÷▀e";  // the 1252 bytes as code page 437 shows them
    const Case cases[] = {
        {"UTF-8, nothing named", utf8, 0, Cpg::None, "", kCodePageNone, shown},
        {".cpg UTF-8", utf8, 0, Cpg::Text, "UTF-8\r\n", kCodePageUtf8, shown},
        {".cpg ANSI 1252", cp1252, 0, Cpg::Text, "ANSI 1252", 1252, shown},
        {"driver byte 03h", cp1252, 0x03, Cpg::None, "", 1252, shown},
        {"driver byte 02h", cp850, 0x02, Cpg::None, "", 850, shown},
        {"the .cpg before the driver byte", cp1252, 0x02, Cpg::Text, "1252", 1252, shown},
        {"a .cpg naming none known: the driver byte", cp1252, 0x03, Cpg::Text, "EBCDIC", 1252, shown},
        {"an empty .cpg", cp1252, 0, Cpg::Text, "", kCodePageNone, as_they_stand},
        {"a .cpg that is a folder", cp1252, 0, Cpg::Folder, "", kCodePageNone, as_they_stand},
        {"a .cpg that is a FIFO, without blocking", cp1252, 0x03, Cpg::Fifo, "", 1252, shown},
        {"1252 bytes, nothing named: as they stand", cp1252, 0, Cpg::None, "", kCodePageNone, as_they_stand},
        // The .cpg is believed: Ã¶ÃŸ, all but the Ÿ in code page 850's font.
        {"UTF-8 names under a .cpg of 1252", utf8, 0, Cpg::Text, "1252", 1252, "GrÃ¶Ã■e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolderTree table_tree;
        TableLayout layout;
        layout.fields = {{c.name, 'C', 10}, {"ASCII", 'N', 5}};
        layout.language_driver = c.driver;
        table_tree.File("T.DBF", TableBytes(layout));
        // In lower case, as host tools write it: DOS names are found in either.
        if (c.cpg == Cpg::Text) table_tree.File("t.cpg", Bytes(c.cpg_text.begin(), c.cpg_text.end()));
        if (c.cpg == Cpg::Folder) table_tree.Folder("t.cpg");
        if (c.cpg == Cpg::Fifo) table_tree.Fifo("t.cpg");

        UseFullPath("C:\\T.DBF");
        TestMachineSetup setup;
        setup.drives = {table_tree.Drive('C', "")};
        const TestMachineResult result = RunOnTestMachine(setup, ReadTableProgram);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.console_text, "");
        EXPECT_TRUE(ReadStatus.ok);
        EXPECT_EQ(ReadStatus.status, 32);
        EXPECT_EQ(ReadStatus.fields_read, 2);
        EXPECT_EQ(FieldTable.code_page, c.code_page);
        const ShortText<11> name = ShownFieldName(1);
        std::string on_screen;
        for (std::size_t i = 0; i < name.length; ++i) {
            char glyph[4];
            on_screen.append(glyph, GlyphUtf8(name.chars[i], glyph));
        }
        EXPECT_EQ(on_screen, c.shown);
        const ShortText<11> ascii = ShownFieldName(2);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ascii.chars), ascii.length), "ASCII");
        // The same characters in the field the listing takes.
        for (const std::int16_t field : {1, 2}) {
            const ShortText<kMaxNameBytes> shown = ShownFieldAt(field).name;
            const ShortText<11> text = ShownFieldName(field);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown.chars), shown.length),
                      std::string(reinterpret_cast<const char*>(text.chars), text.length));
        }
    }
}

}  // namespace

namespace {

// A character field's decimals byte is its high length byte only where the
// record length agrees with that reading and not with the bytes as stored.
TEST_F(TableReader, LongCharacterFieldsWhereTheRecordLengthSaysSo) {
    struct Case {
        const char* what;
        std::uint16_t record_length;
        std::uint16_t length;
        std::uint8_t decimals;
        std::uint32_t record_length_wanted;
    };
    const Case cases[] = {
        {"record length of the long reading: C(1000)", 1 + 1000 + 5, 1000, 0, 1006},
        {"record length of the bytes as stored", 1 + 232 + 5, 232, 3, 238},
        {"record length of neither", 2000, 232, 3, 238},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableLayout layout;
        layout.fields = {{"TITLE", 'C', 0xE8, 0x03}, {"N", 'N', 5, 0}};
        layout.record_length = c.record_length;
        tree.File("T.DBF", TableBytes(layout));
        Read("C:\\T.DBF");
        const TableField title = FieldAt(1);
        EXPECT_EQ(title.length, c.length);
        EXPECT_EQ(title.decimals, c.decimals);
        EXPECT_EQ(FieldAt(2).length, 5);  // a numeric field is never read so
        EXPECT_EQ(FieldTable.record_length_wanted, c.record_length_wanted);
    }
}

}  // namespace
