// The structure as JSON Lines, for scripts: one object a table on
// standard output, every string escaped whatever bytes the table holds.
#pragma once

// The object of the table just read (ReadStructure has run on FullPath),
// named by command-line argument number argument, written to standard
// output as one line.
void WriteStructureJson(int argument);

// The object of a name that could not be read: the argument, its path as
// far as it was completed and the error the report gave (ReportedError).
void WriteErrorJson(int argument);

// True once standard output has not taken an object whole (a full disk, a
// reader gone away): no later object can reach it.
bool JsonOutputFailed();
