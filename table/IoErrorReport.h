// The program's single answer to a failed file operation: one line that
// names the error, then the end of the run.
#pragma once

#include <cstdint>

// Returns for status 0 and statuses above 255; ends the run for every other.
void ReportIoError(std::uint16_t status);
