// The I/O error report: one console line naming the failed operation's
// status and, for most, the table's path; then the end of the run.
#include "table/IoErrorReport.h"

#include "driver/spine/Spine.h"
#include "platform/dos/Console.h"
#include "platform/dos/Dos.h"
#include "screen/Cursor.h"
#include "screen/NumberText.h"
#include "screen/TextShaping.h"

namespace {

struct ErrorMessage {
    std::uint16_t status;
    const char* text;
    bool with_path;  // the FullPath follows the text
};

constexpr ErrorMessage kMessages[] = {
    {2, "File Not Found : ", true},
    {3, "Path Not Found : ", true},
    {4, "Too Many Files Open", false},
    {5, "Access Denied : ", true},
    {6, "Invalid File Handle : ", true},
    {12, "Invalid Access Mode : ", true},
    {15, "Invalid Drive : ", true},
    {100, "Disk Read Error : ", true},
    {101, "Disk Write Error : ", true},
    {102, "File Not Found : ", true},
    {103, "File Not Found : ", true},
    {104, "File Not Found : ", true},
    {105, "File Not Found : ", true},
    {106, "Invalid Numeric Format", false},
};

// The report itself.
[[noreturn]] void ReportError(std::uint16_t status) {
    LongText<kPathMost + 64> line("Error Reported #");  // the message and a whole path
    Append(line, RightJustify(NumberText(status), 4, ' '));
    AppendChar(line, ' ');
    for (const ErrorMessage& message : kMessages) {
        if (message.status != status) continue;
        Append(line, message.text);
        if (message.with_path) Append(line, FullPath);  // whole: the console wraps it
    }

    NormalCursor();
    // The console takes texts of 255 characters: a long path goes in parts.
    for (std::size_t at = 0; at < line.length; at += ShortText<>::capacity) {
        ConsoleWrite(TextFromBytes<>(line.chars + at, line.length - at));
    }
    ConsoleLineEnd();
    // The table file is left to the end of the run, which releases it.
    ExitProgram(kExitNotListed);
}

}  // namespace

void ReportIoError(std::uint16_t status) {
    if (status == 0 || status > 255) return;
    ReportError(status);
}
