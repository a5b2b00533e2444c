// Which host names are DOS names, the aliases a folder's entries get, and
// which entry a DOS path component reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "HostFolders.h"
#include "platform/dos/ShortNames.h"

namespace {

using hostnames_test::NamedFolder;
using hostnames_test::Shown;
using hostnames_test::ShortNamesOf;

// Both questions are asked of each row, since DosNameOf and IsDosName have to agree on what is
// valid. A refused name's dos_name is not looked at, so the empty strings in those rows expect
// nothing about what the call leaves there.
TEST(DosName, TellsValidNamesAndGivesTheirUpperCaseForm) {
    struct Case {
        const char* host_name;
        bool valid;
        const char* dos_name;  // shown as UTF-8, when valid
    } const cases[] = {
        {"CUSTOMER.DBF", true, "CUSTOMER.DBF"},
        {"customer.dbf", true, "CUSTOMER.DBF"},
        {"Cust.Dbf", true, "CUST.DBF"},
        {"12345678.123", true, "12345678.123"},
        {"README", true, "README"},
        {"a", true, "A"},
        {"~1.DBF", true, "~1.DBF"},
        {"cust-24.d_b", true, "CUST-24.D_B"},
        {"café.dbf", true, "CAFé.DBF"},          // é is in code page 437 and keeps its case
        {"ñandú.dbf", true, "ñANDú.DBF"},
        {"Customers_2024.dbf", false, ""},       // name longer than 8
        {"123456789", false, ""},
        {"cust.dbfx", false, ""},                // extension longer than 3
        {"archive.tar.gz", false, ""},           // two dots
        {".profile", false, ""},                 // leading dot
        {".dbf", false, ""},
        {"cust.", false, ""},                    // a dot with no extension after it
        {"my cust.dbf", false, ""},              // blank
        {"c++.dbf", false, ""},                  // plus signs
        {"łódź.dbf", false, ""},                 // letters code page 437 lacks
        {"日本.dbf", false, ""},
        {"\xff\xfe.dbf", false, ""},             // not UTF-8 at all
        {"tab\t.dbf", false, ""},                // control character
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host_name);
        ShortName dos_name;
        EXPECT_EQ(DosNameOf(c.host_name, dos_name), c.valid);
        EXPECT_EQ(IsDosName(c.host_name), c.valid);
        if (c.valid) {
            EXPECT_EQ(Shown(dos_name), c.dos_name);
        }
    }
}

TEST(DosName, RefusesEveryCharacterDosRefuses) {
    // Around the character stand "ab" and "c.dbf", so the base has four characters and the
    // extension three. Lengths and dots are in order, and a refusal can come from nothing but the
    // character under test. 01h and 1Fh are the two ends of the control characters tried here, and
    // 7Fh stands apart from them.
    for (const char* refused : {"\"", "*", "+", ",", "/", ":", ";", "<", "=", ">", "?", "[", "\\",
                                "]", "|", " ", "\x01", "\x1f", "\x7f"}) {
        const std::string name = std::string("ab") + refused + "c.dbf";
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsDosName(name.c_str()));
    }
}

TEST(DosName, AccentedLetterIsItsCodePage437Byte) {
    ShortName dos_name;
    ASSERT_TRUE(DosNameOf("caf\xc3\xa9", dos_name));  // café
    // The raw byte is compared here, where the table above goes through Shown and would see UTF-8
    // again. The two UTF-8 bytes of é become the one byte 82h, and the ASCII letters before it are
    // upper-cased.
    EXPECT_STREQ(dos_name.text, "CAF\x82");
}

TEST(FolderShortNames, GivesEachEntryItsShortName) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::string> short_names;  // in the order of names
    } const cases[] = {
        {"a valid name is its own, upper-cased",
         {"customer.dbf", "README"}, {"CUSTOMER.DBF", "README"}},
        {"a long name gets ~1",
         {"Customers_2024.dbf"}, {"CUSTOM~1.DBF"}},
        {"the second of a kind gets ~2, by byte order, not listing order",
         {"Customers_2025.dbf", "Customers_2024.dbf"}, {"CUSTOM~2.DBF", "CUSTOM~1.DBF"}},
        {"names that differ only in case: the first in byte order keeps the name",
         {"data.dbf", "Data.dbf", "DATA.DBF"}, {"DATA~2.DBF", "DATA~1.DBF", "DATA.DBF"}},
        {"a valid name holds its name against an alias earlier in byte order",
         {"Customers_2024.dbf", "custom~1.dbf"}, {"CUSTOM~2.DBF", "CUSTOM~1.DBF"}},
        {"a valid name that looks like an alias",
         {"CUSTOM~1.DBF", "Customers_2024.dbf", "Customers_2025.dbf"},
         {"CUSTOM~1.DBF", "CUSTOM~2.DBF", "CUSTOM~3.DBF"}},
        {"numbers held by valid names are skipped",
         {"Customers_1.dbf", "CUSTOM~2.DBF", "Customers_2.dbf", "CUSTOM~4.DBF", "Customers_3.dbf"},
         {"CUSTOM~1.DBF", "CUSTOM~2.DBF", "CUSTOM~3.DBF", "CUSTOM~4.DBF", "CUSTOM~5.DBF"}},
        {"names without an extension",
         {"Makefile_long", "README.", "notes"}, {"MAKEFI~1", "README~1", "NOTES"}},
        {"the extension is the last one, cut to three",
         {"archive.tar.gz", "settings.json"}, {"ARCHIV~1.GZ", "SETTIN~1.JSO"}},
        {"a leading dot is no extension",
         {".profile", ".config.json"}, {"PROFIL~1", "CONFIG~1.JSO"}},
        {"blanks, plus signs and other refused characters are left out",
         {"my cust.dbf", "c++ code.cpp", "a[1];b.x=y"}, {"MYCUST~1.DBF", "CCODE~1.CPP", "A1B~1.XY"}},
        {"letters outside code page 437 are left out, those inside kept",
         {"Résumés_2024.dbf", "łódź_2024.dbf"}, {"RéSUMé~1.DBF", "óD_202~1.DBF"}},
        {"every character filtered out",
         {"日本語", "+++", "日本.日本"}, {"~3", "~1", "~2"}},
        {"an extension of refused characters only gives none",
         {"notes.+++"}, {"NOTES~1"}},
        {"a short base keeps all its characters",
         {"ab cd.txt"}, {"ABCD~1.TXT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShortNamesOf(c.names), c.short_names);
    }
}

TEST(FolderShortNames, TenthAliasGivesUpANameCharacter) {
    std::vector<std::string> names;
    for (int i = 1; i <= 11; ++i) names.push_back("Customers_" + std::to_string(100 + i) + ".dbf");
    const std::vector<std::string> expected = {
        "CUSTOM~1.DBF", "CUSTOM~2.DBF", "CUSTOM~3.DBF", "CUSTOM~4.DBF", "CUSTOM~5.DBF", "CUSTOM~6.DBF",
        "CUSTOM~7.DBF", "CUSTOM~8.DBF", "CUSTOM~9.DBF", "CUSTO~10.DBF", "CUSTO~11.DBF",
    };
    EXPECT_EQ(ShortNamesOf(names), expected);
}

TEST(FolderShortNames, HundredthAliasGivesUpAnother) {
    std::vector<std::string> names;
    // Blanks are dropped before the base is cut, so the base starts as TABLEW, with the W of
    // "with". Index i gets the number i + 1: index 9 is ~10 with five characters kept, and index
    // 99 is ~100 with four.
    for (int i = 0; i < 100; ++i) names.push_back("Table with a long name " + std::to_string(1000 + i));
    const auto short_names = ShortNamesOf(names);
    EXPECT_EQ(short_names[0], "TABLEW~1");
    EXPECT_EQ(short_names[9], "TABLE~10");
    EXPECT_EQ(short_names[98], "TABLE~99");
    EXPECT_EQ(short_names[99], "TABL~100");
}

// Names numbered from first on: prefix, the number, suffix.
std::vector<std::string> Numbered(const std::string& prefix, int first, int count, const std::string& suffix) {
    std::vector<std::string> names;
    // The numbers run from first to first + count - 1 without leading zeros. The callers keep to
    // one digit count within a run, so that byte order and numeric order are the same.
    for (int i = first; i < first + count; ++i) names.push_back(prefix + std::to_string(i) + suffix);
    return names;
}

TEST(FolderShortNames, AliasesOfOtherPartsMeetOnceTheyGiveUpACharacter) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> parts;                 // the folder's names, in runs
        std::vector<std::pair<std::size_t, std::string>> expected;  // some of them, by index
    } const cases[] = {
        {"CUSTOM and CUSTOX keep the same five characters from ~10 on, where an 8.3 name holds one number",
         {{"CUSTO~12.DBF"}, Numbered("Customers_", 101, 11, ".dbf"), Numbered("Custox_", 10, 11, "z.dbf")},
         {{0, "CUSTO~12.DBF"}, {9, "CUSTOM~9.DBF"}, {10, "CUSTO~10.DBF"}, {11, "CUSTO~11.DBF"},
          {12, "CUSTOX~1.DBF"}, {21, "CUSTO~13.DBF"}, {22, "CUSTO~14.DBF"}}},
        {"TABLWI and TABLXI keep the same four characters from ~100 on",
         {Numbered("Tablwith ", 1000, 100, ""), Numbered("Tablxith ", 1000, 100, "")},
         {{0, "TABLWI~1"}, {99, "TABL~100"}, {100, "TABLXI~1"}, {199, "TABL~101"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names;
        for (const auto& run : c.parts) names.insert(names.end(), run.begin(), run.end());
        const auto short_names = ShortNamesOf(names);
        for (const auto& [index, expected] : c.expected) EXPECT_EQ(short_names[index], expected) << names[index];
        std::reverse(names.begin(), names.end());
        auto reversed = ShortNamesOf(names);
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(reversed, short_names) << "in another order";
    }
}

// The list mixes names differing only in case, valid names shaped like aliases and long names that
// share the base CUSTOM, so that they compete for the same numbers. The second result is reversed
// back before the comparison, which is therefore made file by file.
TEST(FolderShortNames, AreUniqueAndStableWhateverTheListingOrder) {
    std::vector<std::string> names = {"Customers_2024.dbf", "customers_2024.dbf", "CUSTOM~2.DBF",
                                      "Customer.dbf",       "CUSTOMER.DBF",       "cust omer.dbf",
                                      "Custom.dbf",         "custom~1.dbf",       "Customers.dbf"};
    const auto first = ShortNamesOf(names);
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    auto second = ShortNamesOf(reversed);
    std::reverse(second.begin(), second.end());
    EXPECT_EQ(first, second);
    std::vector<std::string> sorted = first;
    // adjacent_find sees only neighbours, so the names have to be sorted for two equal ones to be
    // found.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "two entries share a short name";
}

// One folder, and the entry each DOS component reaches.
class FindDosComponentTest : public ::testing::Test {
protected:
    // Find works from whatever this list holds when it is called, so a test may put another folder
    // in its place. The aliases noted beside the names depend on the whole list: adding or
    // removing an entry can renumber the others.
    std::vector<std::string> names = {
        "Customers_2024.dbf",  // CUSTOM~2.DBF
        "CUSTOMERS_2024.DBF",  // CUSTOM~1.DBF: first in byte order
        "customers_2024.dbf",  // CUSTOM~3.DBF
        "data",                // DATA~1: "Data" sorts first and keeps DATA
        "Data",                // DATA
        "Résumés_2024.dbf",    // RéSUMé~1.DBF
        "日本.dbf",            // ~1.DBF
        "notes.txt",           // NOTES.TXT
    };

    long Find(const std::string& component_utf8) {
        ShortText<> component;
        Cp437FromHost(component_utf8.c_str(), component);
        return FindDosComponent(NamedFolder(names).Listing(), component.chars, component.length);
    }
};

// An exact host name is tried before a short name, and a short name before a host name in another
// case. So "data" reaches the entry data, while "DATA" reaches Data, whose short name it is.
// "customers_2024.DBF" matches neither exactly nor by short name, and three entries fit it in
// other cases, so it reaches none.
TEST_F(FindDosComponentTest, MatchesShortNamesAndHostNamesAndExactCaseWins) {
    struct Case {
        const char* component;
        const char* entry;  // nullptr: no entry
    } const cases[] = {
        {"CUSTOM~1.DBF", "CUSTOMERS_2024.DBF"},        // short name
        {"custom~2.dbf", "Customers_2024.dbf"},        // short name, other case
        {"Customers_2024.dbf", "Customers_2024.dbf"},  // exact host name beats the other case
        {"CUSTOMERS_2024.DBF", "CUSTOMERS_2024.DBF"},
        {"customers_2024.dbf", "customers_2024.dbf"},
        {"customers_2024.DBF", nullptr},  // several host names in other cases: it tells them not apart
        {"data", "data"},                              // exact host name beats Data's short name
        {"DATA", "Data"},                              // short name beats data's other case
        {"dAtA", "Data"},
        {"DATA~1", "data"},
        {"NOTES.TXT", "notes.txt"},
        {"RéSUMéS_2024.DBF", "Résumés_2024.dbf"},      // code page 437 host name, case-insensitive
        {"RéSUMé~1.DBF", "Résumés_2024.dbf"},
        {"~1.DBF", "日本.dbf"},                         // only its short name reaches it
        {"CUSTOM~3.DBF", "customers_2024.dbf"},
        {"CUSTOM~4.DBF", nullptr},
        {"??.DBF", nullptr},  // a wildcard, or characters code page 437 lacks: no name at all
        {"NOTES", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        const long found = Find(c.component);
        if (c.entry == nullptr) {
            EXPECT_EQ(found, -1);
        } else {
            // The run of the test must stop here on -1, which as a size_t would index far past the
            // end of names.
            ASSERT_GE(found, 0);
            EXPECT_EQ(names[static_cast<std::size_t>(found)], c.entry);
        }
    }
}

// A listing whose source keeps its last lookup answers every component as
// one without: the same component again, another, one that differs only
// in case, one that names nothing, "NAME." for NAME.
TEST_F(FindDosComponentTest, LastLookupKeptAnswersAsTheWholeListingDoes) {
    const NamedFolder folder(names);
    const FolderListing plain = folder.Listing();
    LastLookup last;
    FolderListing keeping = plain;
    keeping.last = &last;
    const char* const components[] = {"CUSTOM~1.DBF", "CUSTOM~1.DBF", "data", "DATA", "DATA", "dAtA",
                                      "CUSTOM~4.DBF", "CUSTOM~4.DBF", "NOTES.TXT", "notes.txt",
                                      "DATA.",        "DATA",         "~1.DBF", "data"};
    for (int pass = 0; pass < 2; ++pass) {
        for (const char* text : components) {
            SCOPED_TRACE(text);
            ShortText<> component;
            Cp437FromHost(text, component);
            EXPECT_EQ(EntryOfComponent(keeping, component.chars, component.length),
                      EntryOfComponent(plain, component.chars, component.length));
        }
    }
}

// A listing handed over without its short names, which works them out
// (once) when they are asked for, and counts how often that is.
struct LazyFolder {
    NamedFolder whole;
    int worked_out = 0;
    explicit LazyFolder(const std::vector<std::string>& names) : whole(names) {}
    static const ShortName* WorkOut(void* context) {
        auto* folder = static_cast<LazyFolder*>(context);
        ++folder->worked_out;
        return folder->whole.short_names.data();
    }
    FolderListing Listing() {
        return FolderListing{whole.pointers.data(), nullptr, whole.pointers.size(), WorkOut, this};
    }
};

// Without its short names a listing finds what it finds with them, and
// asks for them only for a component spelt as an alias that no host name
// is in any case: an 8.3 name belongs to the first in byte order of the
// entries it is but for case.
TEST_F(FindDosComponentTest, ShortNamesAreWorkedOutOnlyForAnAliasNoHostNameIs) {
    struct Case {
        std::vector<std::string> names;
        const char* component;
        bool asks;  // the short names are worked out
    } const cases[] = {
        {names, "DATA", false},
        {names, "data", false},
        {names, "NOTES.TXT", false},
        {names, "CUSTOMERS_2024.DBF", false},
        {names, "customers_2024.DBF", false},  // several in other cases: none
        {names, "NOTES", false},               // an 8.3 name no entry is: none
        {names, "CUSTOM~1.DBF", true},
        {names, "~1.DBF", true},
        {names, "CUSTOM~9.DBF", true},
        {names, "DATA~1", true},
        {{"custom~1.dbf", "Customers.dbf"}, "CUSTOM~1.DBF", false},  // the 8.3 name comes before the alias
        {{"custom~1.dbf", "Customers.dbf"}, "CUSTOM~2.DBF", true},
        {{"Custom~2.dbf", "customers_2024.dbf", "customers_2025.dbf"}, "CUSTOM~2.DBF", false},
        {{"Custom~2.dbf", "customers_2024.dbf", "customers_2025.dbf"}, "CUSTOM~3.DBF", true},
        {{"sales.dbf", "SALES.DBF", "Sales.dbf"}, "SALES.DBF", false},
        {{"sales.dbf", "Sales.dbf"}, "SALES.DBF", false},
        {{"sales.dbf", "Sales.dbf"}, "SALES~1.DBF", true},
        {{"weird.", "weird"}, "WEIRD", false},
        {{"ß.txt", "β.txt"}, "ß.TXT", false},  // two spellings of one code page 437 letter
        {{"tmp", "Tmp", "TMP"}, "tMp", false},
        {{}, "TMP", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        LazyFolder lazy(c.names);
        ShortText<> component;
        Cp437FromHost(c.component, component);
        const long eager = FindDosComponent(lazy.whole.Listing(), component.chars, component.length);
        EXPECT_EQ(FindDosComponent(lazy.Listing(), component.chars, component.length), eager);
        EXPECT_EQ(lazy.worked_out, c.asks ? 1 : 0);
    }
}

TEST_F(FindDosComponentTest, AccentedHostNameDoesNotFoldCaseBeyondAsciiLetters) {
    names = {"café_au_lait.dbf"};
    // With twelve characters before the dot this is no short name, so the match has to come from
    // comparing host names. The ASCII letters are folded and é is the same byte on both sides.
    EXPECT_EQ(Find("CAFé_AU_LAIT.DBF"), 0);
    EXPECT_EQ(Find("CAFÉ_AU_LAIT.DBF"), -1);  // É is another character: a to z alone change case
}

TEST(Cp437FromHost, GivesBytesAndMarksWhatIsMissing) {
    struct Case {
        const char* host;
        bool every_one;
        const char* shown;
    } const cases[] = {
        {"Résumé", true, "Résumé"},
        {"日本.dbf", false, "??.dbf"},
        {"a\xff" "b", false, "a?b"},
        {"", true, ""},
    };
    // A character that is missing gives one question mark however many bytes it has: "日本" is six
    // bytes and becomes two marks, and the stray FFh becomes one. The text is filled in even when
    // the answer is false.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        ShortText<> text;
        EXPECT_EQ(Cp437FromHost(c.host, text), c.every_one);
        EXPECT_EQ(Shown(text), c.shown);
    }
    // Here each character can be converted and the answer is still false, because of the length
    // alone: of the 300 characters the first 255 are counted and the rest are dropped.
    ShortText<> text;
    EXPECT_FALSE(Cp437FromHost(std::string(300, 'x').c_str(), text)) << "a text longer than 255";
    EXPECT_EQ(text.length, 255);
}

}  // namespace

namespace {

// What the DOS form shows for the first of a folder's entries.
std::string ShownFirst(const std::vector<std::string>& names) {
    return Shown(ShownNameOf(NamedFolder(names).Listing(), 0));
}

TEST(ShownNameOf, TheHostsNameUpperCasedUnlessItCannotBeShownOrNamesAnotherEntry) {
    struct Case {
        const char* what;
        std::vector<std::string> names;  // the first is shown
        const char* shown;
    } const cases[] = {
        {"a long name with blanks", {"Customers 12.dbf", "Customers 10.dbf"}, "CUSTOMERS 12.DBF"},
        {"letters of code page 437 past ASCII", {"Résumés 2024.dbf"}, "RéSUMéS 2024.DBF"},
        {"a name the upper case of another's", {"Sales Report.dbf", "SALES REPORT.DBF"}, "SALESR~2.DBF"},
        {"one of two that differ only in case", {"Sales Report.dbf", "SALES REPORT.dbf"}, "SALESR~2.DBF"},
        {"an 8.3 name another holds", {"sales.dbf", "SALES.DBF"}, "SALES~1.DBF"},
        {"an 8.3 name spelt like an alias", {"custom~1.dbf", "Customers.dbf"}, "CUSTOM~1.DBF"},
        {"an 8.3 name an alias would have had", {"Custom~2.dbf", "customers_2024.dbf",
                                                                "customers_2025.dbf"}, "CUSTOM~2.DBF"},
        {"a trailing dot where the name without it is there", {"weird.", "weird"}, "WEIRD~1"},
        {"a character code page 437 lacks", {"日本.dbf"}, "~1.DBF"},
        {"a colon, read as a drive", {"a:b.dbf"}, "AB~1.DBF"},
        {"a backslash, read as a separator", {"a\\b.dbf"}, "AB~1.DBF"},
        {"a control code", {"tab\there.dbf"}, "TABHER~1.DBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShownFirst(c.names), c.shown);
    }
}

}  // namespace
