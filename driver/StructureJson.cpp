// The structure as JSON Lines: each table's object built a few KiB at a
// time and written to standard output, the line ended when the object is.
#include "driver/StructureJson.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "run/Run.h"
#include "platform/dos/CodePage.h"
#include "platform/dos/Dos.h"
#include "platform/dos/Handles.h"
#include "table/DbfStructure.h"
#include "table/TableChecks.h"
#include "table/IoErrorReport.h"
#include "table/TableCodePage.h"

namespace {

// The object on its way out: filled, then written whenever it is full
// and at the end of the line.
struct JsonOutput {
    std::uint8_t bytes[4096];
    std::size_t used;
    bool failed;  // a write did not go out whole: nothing more will
};

JsonOutput output;  // written only here

void Flush() {
    if (!output.failed && WriteHandle(kStandardOutputHandle, output.bytes, output.used) != output.used) {
        output.failed = true;
    }
    output.used = 0;
}

void Put(char ch) {
    if (output.used == sizeof output.bytes) Flush();
    output.bytes[output.used++] = static_cast<std::uint8_t>(ch);
}

void Raw(const char* text) {
    while (*text != '\0') Put(*text++);
}

void Number(std::uint32_t value) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) Put(digits[--count]);
}

void Hex(std::uint8_t byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    Put(kDigits[byte >> 4]);
    Put(kDigits[byte & 0x0F]);
}

// One character as JSON requires it in a string: the quote and the
// backslash escaped, every control character as \uXXXX or its short form,
// all else in UTF-8. A code point no UTF-8 text may hold (a surrogate, one
// past U+10FFFF) is U+FFFD.
void Character(char32_t cp) {
    switch (cp) {
        case U'"': Raw("\\\""); return;
        case U'\\': Raw("\\\\"); return;
        case U'\b': Raw("\\b"); return;
        case U'\f': Raw("\\f"); return;
        case U'\n': Raw("\\n"); return;
        case U'\r': Raw("\\r"); return;
        case U'\t': Raw("\\t"); return;
        default: break;
    }
    if (cp < 0x20 || cp == 0x7F) {
        Raw("\\u00");
        Hex(static_cast<std::uint8_t>(cp));
        return;
    }
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        Put(static_cast<char>(cp));
    } else if (cp < 0x800) {
        Put(static_cast<char>(0xC0 | (cp >> 6)));
        Put(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        Put(static_cast<char>(0xE0 | (cp >> 12)));
        Put(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        Put(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        Put(static_cast<char>(0xF0 | (cp >> 18)));
        Put(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        Put(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        Put(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Text in UTF-8 as a string; a byte that begins no valid sequence is U+FFFD.
void Utf8String(const std::uint8_t* text, std::size_t count) {
    Put('"');
    for (std::size_t at = 0; at < count;) {
        std::size_t used = 1;
        const char32_t cp = DecodeUtf8(text + at, count - at, used);
        Character(cp);
        at += used == 0 ? 1 : used;
    }
    Put('"');
}

// Text in code page 437, the DOS's own (its paths, the program's texts),
// whatever the display shows, as a string: each byte the character it
// stands for, the control codes as the control characters they are (not
// their glyphs).
void Cp437String(const std::uint8_t* text, std::size_t count) {
    const ScreenFont& font437 = DisplayFontAt(0);
    Put('"');
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t ch = text[i];
        Character(ch < 0x20 || ch == 0x7F ? static_cast<char32_t>(ch) : font437.glyphs[ch]);
    }
    Put('"');
}

void Cp437String(const char* text) {
    Cp437String(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
}

void HexString(const std::uint8_t* bytes, std::size_t count) {
    Put('"');
    for (std::size_t i = 0; i < count; ++i) Hex(bytes[i]);
    Put('"');
}

// A member's name, after a comma unless it is the object's first.
void Member(const char* name, bool first = false) {
    if (!first) Put(',');
    Put('"');
    Raw(name);
    Raw("\":");
}

void EndLine() {
    Put('\n');
    Flush();
}

// The name as it was given, and as the program completed it.
void PathMembers(int argument) {
    Member("argument", true);
    const char* typed = nullptr;
    std::size_t typed_length = 0;
    if (ArgTyped(argument, typed, typed_length)) {
        Utf8String(reinterpret_cast<const std::uint8_t*>(typed), typed_length);
    } else {
        PathText text;
        ArgText(argument, text);
        Cp437String(text.chars, text.length);
    }
    Member("path");
    Cp437String(FullPath.chars, FullPath.length);
}

// ---- The table's values --------------------------------------------------

std::uint32_t Little32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

bool LeapYear(unsigned year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The header's date as a day of the calendar: the year byte counted from
// 1900, a month of 1 to 12 and a day that month has.
bool IsDate(unsigned year, unsigned month, unsigned day) {
    static constexpr std::uint8_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    const unsigned days = kDays[month - 1] + (month == 2 && LeapYear(year) ? 1u : 0u);
    return day <= days;
}

void TwoDigits(unsigned value) {
    Put(static_cast<char>('0' + value / 10 % 10));
    Put(static_cast<char>('0' + value % 10));
}

void DateMembers() {
    const DbfHeader& header = FieldTable.header;
    const unsigned year = 1900u + header.year;
    Member("updated");
    if (IsDate(year, header.month, header.day)) {
        Put('"');
        Number(year);
        Put('-');
        TwoDigits(header.month);
        Put('-');
        TwoDigits(header.day);
        Put('"');
    } else {
        Raw("null");
    }
    Member("updated_bytes");
    Put('[');
    Number(header.year);
    Put(',');
    Number(header.month);
    Put(',');
    Number(header.day);
    Put(']');
}

// A dBASE 7 name (up to 32 bytes, no code page read for it): UTF-8 where
// it is valid UTF-8 with a multi-byte sequence, else code page 437.
void LongNameString(const ShortText<kMaxNameBytes>& name) {
    bool multi_byte = false;
    for (std::size_t at = 0; at < name.length;) {
        std::size_t used = 1;
        const char32_t cp = DecodeUtf8(name.chars + at, name.length - at, used);
        if (cp == 0xFFFD && used <= 1 && name.chars[at] >= 0x80) {
            Cp437String(name.chars, name.length);
            return;
        }
        multi_byte = multi_byte || used > 1;
        at += used == 0 ? 1 : used;
    }
    if (multi_byte) {
        Utf8String(name.chars, name.length);
    } else {
        Cp437String(name.chars, name.length);
    }
}

// A name as the characters of its code page (the .cpg's or the language
// driver's; none named: UTF-8 where it is such, else code page 437),
// whatever the display can show of them.
void NameString(std::int16_t i) {
    const ShortText<11> name = FieldName(i);
    std::uint16_t code_page = FieldTable.code_page;
    if (code_page == kCodePageNone) code_page = HoldsUtf8(name) ? kCodePageUtf8 : kCodePage437;
    char32_t characters[ShortText<11>::capacity];
    std::size_t count = 0;
    if (!NameInUnicode(name, code_page, characters, count)) {
        Cp437String(name.chars, name.length);  // a code page this program cannot read
        return;
    }
    Put('"');
    for (std::size_t k = 0; k < count; ++k) Character(characters[k]);
    Put('"');
}

void FieldObject(std::int16_t i) {
    const TableField field = FieldAt(i);
    Put('{');
    Member("name", true);
    if (FieldTable.layout == DescriptorLayout::kBytes48) {
        LongNameString(field.name);
    } else {
        NameString(i);
    }
    Member("name_bytes");
    HexString(field.name.chars, field.name.length);
    Member("type");
    Cp437String(&field.type, 1);
    Member("length");
    Number(field.length);
    Member("decimals");
    Number(field.decimals);
    Member("flags");
    Number(field.flags);
    Put('}');
}

// What the table's checks found, each as its code, its line and whether it
// loses data.
void FindingsMember() {
    Member("findings");
    Put('[');
    for (std::uint16_t k = 0; k < Findings.kept_count; ++k) {
        const Finding& finding = Findings.kept[k];
        if (k > 0) Put(',');
        Raw("{\"code\":\"");
        Raw(finding.code);
        Raw("\",\"text\":");
        Cp437String(finding.text.chars, finding.text.length);
        Raw(",\"loses_data\":");
        Raw(finding.loses_data ? "true" : "false");
        Put('}');
    }
    Put(']');
    Member("findings_total");
    Number(Findings.total);
}

void HostPathMember() {
    Member("host_path");
    PathText true_name;
    if (TrueName(FullPath, true_name) != 0) {
        Raw("null");
        return;
    }
    Utf8String(true_name.chars, true_name.length);
}

}  // namespace

void WriteStructureJson(int argument) {
    const DbfHeader& header = FieldTable.header;
    output.used = 0;
    Put('{');
    PathMembers(argument);
    HostPathMember();
    Member("whole");
    Raw(TableWhole() ? "true" : "false");
    Member("error");
    Raw("null");
    const TableDialect dialect = DialectOfTable();
    Member("dialect");
    if (dialect.name != nullptr) {
        Cp437String(dialect.name);
    } else {
        Raw("null");
    }
    Member("version");
    Number(header.version);
    Member("memo");
    if (dialect.memo != MemoKind::kNone) {
        Cp437String(MemoExtension(dialect.memo));
    } else {
        Raw("null");
    }
    DateMembers();
    Member("records");
    Number(Little32(header.records));
    Member("header_length");
    Number(HeaderLength());
    Member("record_length");
    Number(RecordLength());
    Member("language_driver");
    Number(header.language_driver);
    Member("code_page");
    const std::uint16_t code_page =
        FieldTable.code_page != kCodePageNone ? FieldTable.code_page : CodePageOfLanguageDriver(header.language_driver);
    if (code_page == kCodePageNone) {
        Raw("null");
    } else {
        Number(code_page);
    }
    Member("field_count");
    Number(FieldTable.field_count < 0 ? 0u : static_cast<std::uint32_t>(FieldTable.field_count));
    Member("fields");
    Put('[');
    const std::int16_t shown = FieldsListed();
    for (std::int16_t i = 1; i <= shown; ++i) {
        if (i > 1) Put(',');
        FieldObject(i);
    }
    Put(']');
    FindingsMember();
    Put('}');
    EndLine();
}

void WriteErrorJson(int argument) {
    output.used = 0;
    Put('{');
    PathMembers(argument);
    Member("host_path");
    Raw("null");
    Member("whole");
    Raw("false");
    Member("error");
    Raw("{\"status\":");
    Number(ReportedError.status);
    Raw(",\"message\":");
    const ShortText<> message = IoErrorMessage(ReportedError.status, ReportedError.folder);
    Cp437String(message.chars, message.length);
    Put('}');
    Put('}');
    EndLine();
}

bool JsonOutputFailed() { return output.failed; }
