// The I/O error report: one console line naming the failed operation's
// status and, for most, the table's path; then the end of the run.
#include "table/IoErrorReport.h"

#include "run/Run.h"
#include "platform/dos/Console.h"
#include "platform/dos/Dos.h"
#include "screen/Cursor.h"
#include "screen/NumberText.h"
#include "screen/TextShaping.h"

ReportedErrorState ReportedError;  // written only by the reports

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
    {32, "Sharing Violation : ", true},
    {33, "Lock Violation : ", true},
    {100, "Disk Read Error : ", true},
    {101, "Disk Write Error : ", true},
    {102, "File Not Found : ", true},
    {103, "File Not Found : ", true},
    {104, "File Not Found : ", true},
    {105, "File Not Found : ", true},
    {106, "Invalid Numeric Format", false},
    {152, "Drive Not Ready : ", true},
};

constexpr std::uint16_t kFolderStatus = 5;  // DOS refuses to open a folder with 5
constexpr ErrorMessage kFolderMessage{kFolderStatus, "Is A Folder : ", true};

const ErrorMessage* MessageOf(std::uint16_t status, bool folder) {
    if (folder) return &kFolderMessage;
    for (const ErrorMessage& message : kMessages) {
        if (message.status == status) return &message;
    }
    return nullptr;
}

// The report itself.
[[noreturn]] void ReportError(std::uint16_t status, bool folder) {
    ReportedError = ReportedErrorState{status, folder};
    LongText<kPathMost + 64> line("Error Reported #");  // the message and a whole path
    Append(line, RightJustify(NumberText(status), 4, ' '));
    AppendChar(line, ' ');
    if (const ErrorMessage* message = MessageOf(status, folder)) {
        Append(line, message->text);
        if (message->with_path) Append(line, FullPath);  // whole: the console wraps it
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
    ReportError(status, false);
}

void ReportFolder() { ReportError(kFolderStatus, true); }

ShortText<> IoErrorMessage(std::uint16_t status, bool folder) {
    ShortText<> bare;
    const ErrorMessage* message = MessageOf(status, folder);
    if (message == nullptr) return bare;
    Append(bare, message->text);
    // Without the " : " that leads to the path.
    while (bare.length > 0 && (bare.chars[bare.length - 1] == ' ' || bare.chars[bare.length - 1] == ':')) {
        --bare.length;
    }
    return bare;
}
