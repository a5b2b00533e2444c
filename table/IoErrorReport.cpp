// The I/O error report: one console line naming the failed operation's
// status and, for most, the table's path; then the end of the run.
#include "table/IoErrorReport.h"

#include "driver/Spine.h"
#include "platform/Console.h"
#include "platform/Dos.h"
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

}  // namespace

void ReportIoError(std::uint16_t status) {
    if (status == 0 || status > 255) return;

    ShortText<> line("Error Reported #");
    Append(line, RightJustify(NumberText(status), 4, ' '));
    AppendChar(line, ' ');
    for (const ErrorMessage& message : kMessages) {
        if (message.status != status) continue;
        Append(line, message.text);
        if (message.with_path) Append(line, FullPath);
    }

    NormalCursor();
    ConsoleWriteLine(line);
    // The table file is left to the end of the run, which releases it.
    ExitProgram(kExitNotListed);
}
