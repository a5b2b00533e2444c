// The field pager: the field rows, the pages and their prompts, the keys at
// a prompt, and the notice when the table could not be read to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/listing/ListingRun.h"

namespace {

const std::string kPrompt = "Any Key to Continue [ESC to Quit]";

std::string FieldAt(const Page& page, int column, int row) { return Cells(page, column, row, 11); }

std::string Numbered(int i) {
    std::string digits = std::to_string(i);
    return "FIELD" + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

TEST(FieldPager, CustomerFieldRows) {
    const TestMachineResult result = RunListing(CustomerCase());
    ASSERT_EQ(result.exit_code, 0);
    EXPECT_EQ(Rows(result.screen, 6, 13),
              "║ Field Name              Type Len Dec ║║ Field Name              Type Len Dec ║\n"
              "╟──────────────────────────────────────╫╫──────────────────────────────────────╢\n"
              "║ NAME                     C    30  0  ║║                                      ║\n"
              "║ CITY                     C    20  0  ║║                                      ║\n"
              "║ BALANCE                  N    10  2  ║║                                      ║\n"
              "║ SINCE                    D     8  0  ║║                                      ║\n"
              "║ ACTIVE                   L     1  0  ║║                                      ║\n"
              "║                                      ║║                                      ║\n");
    EXPECT_EQ(AttrAt(result.screen, 3, 8), 0x0F);   // name
    EXPECT_EQ(AttrAt(result.screen, 28, 10), 0x0F);  // type
    EXPECT_EQ(AttrAt(result.screen, 34, 10), 0x0F);  // length
    EXPECT_EQ(AttrAt(result.screen, 37, 10), 0x0F);  // decimals
    EXPECT_EQ(AttrAt(result.screen, 29, 10), 0x09);  // the frame's blanks between them
    EXPECT_EQ(result.keys_read, 0u);
}

TEST(FieldPager, LengthsDecimalsNamesAndTypeBytes) {
    ListingCase listing = CustomerCase();
    listing.table.fields = {
        {"SHORT", 'C', 5, 2, 0},
        {"WIDEST", 'C', 255, 10, 0},
        {"ELEVENCHARS", 'N', 0, 255, 0},  // eleven bytes and no zero: taken whole
        {"NOTYPE", '\0', 12, 0, 0},       // a zero type byte shows as an empty cell
        {"ODD", '\xB2', 1, 0, 0},         // any type byte shows as the glyph it is
    };
    // Fields 17 and on use the right column's cells.
    std::vector<FieldLayout> more = NumberedFields(11);
    listing.table.fields.insert(listing.table.fields.end(), more.begin(), more.end());
    listing.table.fields.push_back({"RIGHT", 'D', 255, 10, 0});
    const TestMachineResult result = RunListing(listing);
    EXPECT_EQ(Rows(result.screen, 8, 12),
              "║ SHORT                    C     5  2  ║║ RIGHT                    D   255  10 ║\n"
              "║ WIDEST                   C   255  10 ║║                                      ║\n"
              "║ ELEVENCHARS              N     0  255║║                                      ║\n"
              "║ NOTYPE                        12  0  ║║                                      ║\n"
              "║ ODD                      ▓     1  0  ║║                                      ║\n");
    EXPECT_EQ(CharAt(result.screen, 28, 11), 0);
}

// Every byte value as a length (right-justified in three cells) and as a
// decimal count (from its column, blanks after it): 256 fields, field v of
// length v and decimals 255 - v, each page seen at its prompt.
TEST(FieldPager, EveryLengthAndDecimalCount) {
    ListingCase listing = CustomerCase();
    listing.table.fields.clear();
    for (int v = 0; v < 256; ++v) {
        listing.table.fields.push_back({"F" + std::to_string(v), 'N', static_cast<std::uint8_t>(v),
                                        static_cast<std::uint8_t>(255 - v), 0});
    }
    const auto padded = [](const std::string& digits, bool right) {
        const std::string blanks(3 - digits.size(), ' ');
        return right ? blanks + digits : digits + blanks;
    };
    for (int page = 0; page < 8; ++page) {
        SCOPED_TRACE(testing::Message() << "page " << page + 1);
        TestMachineSetup setup;
        setup.keys.assign(static_cast<std::size_t>(page), ' ');
        if (page < 7) setup.keys.push_back(27);
        const TestMachineResult result = RunListing(listing, setup);
        for (int place = 0; place < 32; ++place) {
            const int v = page * 32 + place;
            SCOPED_TRACE(v);
            const int x = place < 16 ? 3 : 43;
            const int y = 8 + place % 16;
            std::string length;
            std::string decimals;
            for (int c = 0; c < 3; ++c) {
                length += static_cast<char>(CharAt(result.screen, x + 29 + c, y));
                decimals += static_cast<char>(CharAt(result.screen, x + 34 + c, y));
            }
            const std::string decimal_digits = std::to_string(255 - v);
            EXPECT_EQ(length, padded(std::to_string(v), true));
            EXPECT_EQ(decimals, padded(decimal_digits, false));
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(AttrAt(result.screen, x + 29 + c, y), 0x0F);
                const bool digit = c < static_cast<int>(decimal_digits.size());
                EXPECT_EQ(AttrAt(result.screen, x + 34 + c, y), digit ? 0x0F : 0x09) << "decimals cell " << c;
            }
        }
    }
}

// A name in UTF-8 shows in its own characters, each by its code page 437
// glyph or the stand-in; one that is not UTF-8 shows its bytes (FFh being
// the no-break space).
TEST(FieldPager, NamesShownInTheirOwnCharacters) {
    ListingCase listing = CustomerCase();
    listing.table.fields = {
        {"Gr\xC3\xB6\xC3\x9F" "e", 'C', 10, 0, 0},
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", 'C', 10, 0, 0},
        {"N\x8E\xFF", 'C', 10, 0, 0},
    };
    const TestMachineResult result = RunListing(listing);
    EXPECT_EQ(Rows(result.screen, 8, 10),
              "║ Größe                    C    10  0  ║║                                      ║\n"
              "║ ■ód■                     C    10  0  ║║                                      ║\n"
              "║ NÄ\xC2\xA0                      C    10  0  ║║                                      ║\n");
}

// Pages and prompts: the fields each page shows at its four corners, with
// a key other than Esc or Ctrl-C answering every prompt.
TEST(FieldPager, PagesOfThirtyTwo) {
    struct Case {
        int fields;
        int prompts;            // keys read
        int first_left;         // field at (3, 8) of the last page
        int last_left;          // field at (3, 23), 0 for none
        int first_right;        // field at (43, 8), 0 for none
        int last_right;         // field at (43, 23), 0 for none
        const char* count_text; // the summary's field count
    };
    const Case cases[] = {
        {16, 0, 1, 16, 0, 0, " 16"},        {17, 0, 1, 16, 17, 0, " 17"},
        {32, 0, 1, 16, 17, 32, " 32"},      {33, 1, 33, 0, 0, 0, " 33"},
        {64, 1, 33, 48, 49, 64, " 64"},     {100, 3, 97, 0, 0, 0, "100"},
        {128, 3, 97, 112, 113, 128, "128"}, {129, 4, 129, 0, 0, 0, "129"},
        {200, 6, 193, 0, 0, 0, "200"},      {2046, 63, 2017, 2032, 2033, 0, "2046"},
    };
    const int keys[] = {' ', 13, 'a', 'Z'};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fields << " fields");
        TestMachineSetup setup;
        for (int p = 0; p < c.prompts; ++p) setup.keys.push_back(keys[p % 4]);
        const TestMachineResult result = RunListing(NumberedCase(static_cast<std::size_t>(c.fields)), setup);
        ASSERT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.keys_read, static_cast<std::size_t>(c.prompts));
        const auto name = [](int i) { return i == 0 ? std::string() : Numbered(i); };
        EXPECT_EQ(FieldAt(result.screen, 3, 8), name(c.first_left));
        EXPECT_EQ(FieldAt(result.screen, 3, 23), name(c.last_left));
        EXPECT_EQ(FieldAt(result.screen, 43, 8), name(c.first_right));
        EXPECT_EQ(FieldAt(result.screen, 43, 23), name(c.last_right));
        // The table's last field in its place: every field is listed.
        const int place = (c.fields - 1) % 32;
        EXPECT_EQ(FieldAt(result.screen, place < 16 ? 3 : 43, 8 + place % 16), name(c.fields));
        EXPECT_EQ(Cells(result.screen, 12, 4, 4), c.count_text);
        EXPECT_EQ(ScreenRow(result.screen, 25), "");
        EXPECT_EQ(result.cursor_column, 1);
        EXPECT_EQ(result.cursor_row, 24);
    }
}

// Each page's field rows, characters and attributes, are those of a fresh
// listing of that page's fields alone: nothing is left of a wider item of
// the page before (an eleven-character name, a three-digit length and
// decimal count), and the rows a last page leaves without a field, or
// after its notice, are blank again. In the stored colours and in a scheme
// whose blanks differ from the items' cells.
TEST(FieldPager, EveryPageAsAFreshListingOfItsFieldsAlone) {
    std::vector<FieldLayout> pages[3];
    for (int k = 0; k < 32; ++k) pages[0].push_back({"ELEVENCHARS", 'N', 255, 255, 0});
    for (int k = 0; k < 32; ++k) pages[1].push_back({k % 2 ? "A" : "MIDDLE", 'C', static_cast<std::uint8_t>(k), 0, 0});
    for (int k = 0; k < 7; ++k) pages[2].push_back({"LAST" + std::to_string(k), 'D', 8, 12, 0});
    ListingCase all = CustomerCase();
    all.table.fields.clear();
    for (const auto& page : pages) all.table.fields.insert(all.table.fields.end(), page.begin(), page.end());
    // The same table read only up to its 68th field: page 3 holds four, then the notice.
    ListingCase cut = all;
    cut.table.truncate_at = 32 + 68 * 32;
    cut.read_status = ReadStatusState{false, 0, true, 68};
    cut.findings = {"File ends before field 69"};

    const std::optional<ActiveSchemeState> schemes[] = {std::nullopt, ActiveSchemeState{{14, 1}, {2, 0}, {0, 7}}};
    for (const auto& scheme : schemes) {
        SCOPED_TRACE(scheme ? "frame 14 on 1, data 2 on 0" : "the stored colours");
        for (int page = 0; page < 3; ++page) {
            SCOPED_TRACE(testing::Message() << "page " << page + 1);
            // The keys turn to the page and end the run at its prompt (the
            // last page has none: the listing ends there).
            TestMachineSetup setup;
            setup.keys.assign(static_cast<std::size_t>(page), ' ');
            if (page < 2) setup.keys.push_back(27);
            ListingCase listed = all;
            listed.scheme = scheme;
            ListingCase alone = CustomerCase();
            alone.table.fields = pages[page];
            alone.scheme = scheme;
            const TestMachineResult got = RunListing(listed, setup);
            const TestMachineResult want = RunListing(alone);
            ASSERT_EQ(got.keys_read, setup.keys.size());
            for (int row = 8; row <= 23; ++row) {
                SCOPED_TRACE(row);
                const auto at = static_cast<std::ptrdiff_t>((row - 1) * 160);
                EXPECT_TRUE(std::equal(got.screen.begin() + at, got.screen.begin() + at + 160, want.screen.begin() + at));
                EXPECT_EQ(Rows(got.screen, row, row), Rows(want.screen, row, row));
            }
        }
        ListingCase listed = cut;
        listed.scheme = scheme;
        ListingCase alone = CustomerCase();
        alone.table.fields.assign(pages[2].begin(), pages[2].begin() + 4);
        alone.scheme = scheme;
        TestMachineSetup setup;
        setup.keys = {' ', ' '};
        const TestMachineResult got = RunListing(listed, setup);
        const TestMachineResult want = RunListing(alone);
        EXPECT_EQ(Cells(got.screen, 3, 12, 36), "File ends before field 69");
        for (int row = 8; row <= 23; ++row) {
            SCOPED_TRACE(testing::Message() << "cut, row " << row);
            // The notice's own cells aside (columns 3 to 27 of row 12).
            for (int column = 1; column <= 80; ++column) {
                if (row == 12 && column >= 3 && column <= 27) continue;
                const auto at = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
                EXPECT_EQ(got.screen[at], want.screen[at]) << "column " << column;
                EXPECT_EQ(got.screen[at + 1], want.screen[at + 1]) << "column " << column;
            }
        }
    }
}

// A Ctrl-Break at a prompt ends the run there (the console's break, not a
// pager key), so the screen shows that prompt over its page. Once a prompt
// has been answered the console cursor stands on row 25, and the break's
// line end scrolls the screen up one row.
struct PromptPicture {
    std::string prompt_row;  // the row the prompt stands on
    std::string first;       // the field at the top of the left column
    std::string last;        // the field at the foot of the right column
};

PromptPicture PromptAtBreak(const TestMachineResult& result, bool scrolled) {
    const int up = scrolled ? 1 : 0;
    return {ScreenRow(result.screen, 25 - up), FieldAt(result.screen, 3, 8 - up),
            FieldAt(result.screen, 43, 23 - up)};
}

std::string PromptRow(bool scrolled) {
    std::string row = scrolled ? std::string("^C") : std::string();
    row.append(23 - row.size(), ' ');
    return row + kPrompt;
}

TEST(FieldPager, PromptFollowsEveryFullPageWithMoreToCome) {
    struct Case {
        int fields;
        int keys_before;   // prompts answered before the break
        int page_first;    // first field of the page under the prompt
    };
    const Case cases[] = {{33, 0, 1}, {100, 0, 1}, {100, 1, 33}, {100, 2, 65}, {128, 2, 65}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fields << " fields, prompt " << c.keys_before + 1);
        TestMachineSetup setup;
        setup.keys.assign(static_cast<std::size_t>(c.keys_before), ' ');
        setup.keys.push_back(kScriptedBreak);
        const TestMachineResult result = RunListing(NumberedCase(static_cast<std::size_t>(c.fields)), setup);
        EXPECT_EQ(result.exit_code, 255);
        const bool scrolled = c.keys_before > 0;
        const PromptPicture seen = PromptAtBreak(result, scrolled);
        EXPECT_EQ(seen.prompt_row, PromptRow(scrolled));
        EXPECT_EQ(seen.first, Numbered(c.page_first));
        EXPECT_EQ(seen.last, Numbered(c.page_first + 31));
    }
}

TEST(FieldPager, PromptReplacesOnlyItsOwnCellsOfRow25) {
    TestMachineSetup setup;
    setup.set_screen = true;
    for (std::size_t i = 0; i < setup.screen.size(); i += 2) {
        setup.screen[i] = '#';
        setup.screen[i + 1] = 0x4E;
    }
    setup.keys = {kScriptedBreak};
    const TestMachineResult result = RunListing(NumberedCase(40), setup);
    EXPECT_EQ(ScreenRow(result.screen, 25), std::string(23, '#') + kPrompt + std::string(24, '#'));
    for (int column = 1; column <= 80; ++column) {
        SCOPED_TRACE(column);
        const bool prompt = column >= 24 && column <= 56;
        EXPECT_EQ(AttrAt(result.screen, column, 25), prompt ? 0x0F : 0x4E);
    }
}

// Once the keys run out nobody answers, and the listing goes on by itself:
// every page it then shows, at each prompt and at its end, is the page
// (cells and cursor) the same run shows with every prompt answered, also
// over a row 25 that the console's clearing changes (a screen the program
// found full of other cells), with the keys used up at any prompt, and
// with the last page full or not.
TEST(FieldPager, KeysRunningOutShowTheSamePagesAsAnsweredPrompts) {
    struct Case {
        int fields;
        int keys;  // prompts answered before the keys run out
    };
    const Case cases[] = {{100, 0}, {200, 0}, {200, 1}, {200, 2}, {200, 5}, {256, 3}, {257, 0}};
    for (const bool full_screen : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.fields << " fields, " << c.keys << " keys"
                                            << (full_screen ? ", over a full screen" : ""));
            TestMachineSetup setup;
            if (full_screen) {
                setup.set_screen = true;
                for (std::size_t i = 0; i < setup.screen.size(); i += 2) {
                    setup.screen[i] = '#';
                    setup.screen[i + 1] = 0x4E;
                }
                setup.cursor_column = 5;
                setup.cursor_row = 25;
            }
            const ListingCase listing = NumberedCase(static_cast<std::size_t>(c.fields));
            TestMachineSetup answered = setup;
            answered.keys.assign(static_cast<std::size_t>((c.fields - 1) / 32), ' ');
            setup.keys.assign(static_cast<std::size_t>(c.keys), ' ');
            const TestMachineResult want = RunListing(listing, answered);
            const TestMachineResult got = RunListing(listing, setup);
            ASSERT_EQ(want.shown.size(), static_cast<std::size_t>((c.fields + 31) / 32));
            ASSERT_EQ(got.shown.size(), want.shown.size());
            for (std::size_t k = 0; k < want.shown.size(); ++k) {
                SCOPED_TRACE(testing::Message() << "page " << k + 1);
                EXPECT_EQ(Rows(got.shown[k].screen, 1, 25), Rows(want.shown[k].screen, 1, 25));
                EXPECT_TRUE(got.shown[k] == want.shown[k]);
            }
            EXPECT_EQ(got.exit_code, 0);
            EXPECT_EQ(got.screen, want.screen);
        }
    }
}

// Esc or Ctrl-C at a prompt: row 25 cleared, the page just shown kept, the
// program ended through its common way out.
TEST(FieldPager, QuitKeysAtAPrompt) {
    const int quit_keys[] = {27, 3};
    for (const int key : quit_keys) {
        SCOPED_TRACE(key);
        TestMachineSetup setup;
        setup.keys = {' ', key, ' '};
        const TestMachineResult result = RunListing(NumberedCase(100), setup);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.keys_read, 2u);
        EXPECT_EQ(FieldAt(result.screen, 3, 8), Numbered(33));
        EXPECT_EQ(FieldAt(result.screen, 43, 23), Numbered(64));
        EXPECT_EQ(ScreenRow(result.screen, 25), "");
        EXPECT_EQ(AttrAt(result.screen, 40, 25), 0x07);  // the console's attribute
        EXPECT_EQ(result.cursor_column, 1);
        EXPECT_EQ(result.cursor_row, 24);
    }
}

// An extended key (0, then its scan code) is one key press: it turns one
// page, whatever its scan code.
TEST(FieldPager, ExtendedKeyTurnsOnePage) {
    const int scan_codes[] = {81, 72, 59, 27, 3};
    for (const int scan : scan_codes) {
        SCOPED_TRACE(scan);
        TestMachineSetup setup;
        setup.keys = {0, scan, kScriptedBreak};
        const TestMachineResult result = RunListing(NumberedCase(100), setup);
        EXPECT_EQ(result.exit_code, 255);
        const PromptPicture seen = PromptAtBreak(result, true);
        EXPECT_EQ(seen.prompt_row, PromptRow(true));
        EXPECT_EQ(seen.first, Numbered(33));
        EXPECT_EQ(seen.last, Numbered(64));
    }
}

TEST(FieldPager, NoFieldsNoRowsNoPrompt) {
    ListingCase listing = CustomerCase();
    listing.table.fields.clear();  // header length 33: no field, a whole read
    const TestMachineResult result = RunListing(listing);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.keys_read, 0u);
    EXPECT_EQ(Cells(result.screen, 12, 4, 3), "  0");
    for (int row = 8; row <= 23; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(ScreenRow(result.screen, row),
                  "║                                      ║║                                      ║");
    }
}

// A file that is not a dBASE III table: the descriptors read whole are
// listed, and the next row says why no more are (the finding of the
// table's checks).
TEST(FieldPager, NoticeInPlaceOfTheNextRow) {
    struct Case {
        const char* what;
        ListingCase listing;
        ReadStatusState status;
        int column, row;          // where the notice stands
        const char* notice;
        int fields_shown;         // numbered fields on the screen, from 1
    };
    ListingCase empty = CustomerCase();
    empty.table.fields.clear();
    empty.table.truncate_at = 0;
    ListingCase short_header = NumberedCase(5);
    short_header.table.truncate_at = 20;
    ListingCase foreign = NumberedCase(5);
    foreign.table.version = 0x30;
    ListingCase foreign_ff = NumberedCase(5);
    foreign_ff.table.version = 0xFF;
    ListingCase inside = NumberedCase(5);
    inside.table.truncate_at = 32 + 3 * 32 + 8;
    ListingCase before = NumberedCase(40);
    before.table.truncate_at = 32 + 17 * 32;

    const Case cases[] = {
        {"empty file", empty, {false, 0, false, 0}, 3, 8, "The file is empty", 0},
        {"short header", short_header, {false, 20, false, 0}, 3, 8, "File ends inside the header", 0},
        {"version 30h", foreign, {false, 0x130, true, 0}, 3, 8, "Not a dBASE III table (version 30h)", 0},
        {"version FFh", foreign_ff, {false, 0x1FF, true, 0}, 3, 8, "Not a dBASE III table (version FFh)", 0},
        {"inside field 4", inside, {false, 8, true, 3}, 3, 11, "File ends inside field 4", 3},
        {"before field 18", before, {false, 0, true, 17}, 43, 9, "File ends before field 18", 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListingCase listing = c.listing;
        listing.read_status = c.status;
        listing.findings = {c.notice};
        const TestMachineResult result = RunListing(listing);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.keys_read, 0u);
        EXPECT_EQ(Cells(result.screen, c.column, c.row, 36), c.notice);
        EXPECT_EQ(AttrAt(result.screen, c.column, c.row), 0x0F);
        for (int i = 1; i <= c.fields_shown; ++i) {
            const int column = i <= 16 ? 3 : 43;
            EXPECT_EQ(FieldAt(result.screen, column, 8 + (i - 1) % 16), Numbered(i));
        }
        EXPECT_EQ(ScreenRow(result.screen, 25), "");
    }
}

TEST(FieldPager, NoticeThatWouldBeginANewPageIsLeftOut) {
    ListingCase listing = NumberedCase(40);
    listing.table.truncate_at = 32 + 32 * 32 + 5;
    listing.read_status = ReadStatusState{false, 5, true, 32};
    const TestMachineResult result = RunListing(listing);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.keys_read, 0u);  // no prompt for a page that would hold only the notice
    EXPECT_EQ(FieldAt(result.screen, 3, 8), Numbered(1));
    EXPECT_EQ(FieldAt(result.screen, 43, 23), Numbered(32));
    EXPECT_EQ(ScreenRow(result.screen, 25), "");
    EXPECT_EQ(Cells(result.screen, 12, 4, 3), " 40");
}

}  // namespace
