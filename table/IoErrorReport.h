// The program's single answer to a failed file operation: one line that
// names the error, then the end of the run.
#pragma once

#include <cstdint>

#include "platform/dos/ShortText.h"

// Returns for status 0 and statuses above 255; ends the run for every other.
void ReportIoError(std::uint16_t status);

// The report of a name that names a folder: status 5, the one DOS gives
// for the open of a folder, with a message that says what it is; it ends
// the run as the others do.
[[noreturn]] void ReportFolder();

// The last report made: its status (0 for none yet) and whether it was the
// folder's. Written only by the reports.
struct ReportedErrorState {
    std::uint16_t status;
    bool folder;
};
extern ReportedErrorState ReportedError;

// The report's message for a status without the " : " before the path:
// "File Not Found", "Too Many Files Open", ...; "" for a status without one.
ShortText<> IoErrorMessage(std::uint16_t status, bool folder = false);
