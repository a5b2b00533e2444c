// The command line: options, the table's name, and its completion to the
// FullPath against the current drive and directory.
#pragma once

#include "platform/dos/ShortText.h"

// Returns only when a table is to be listed, with full_path completed. A
// completion that cannot be a path (too long for the host, against a
// current directory DOS would not give, or from a command line that did
// not reach the program whole) ends the run with the report of a path not
// found, naming as much of it as fits.
void ParseCommandLine(PathText& full_path);

// The path completed against the current drive and directory, "." and ".."
// taken out, upper-cased. directory_known is false when DOS refused the
// drive's current directory: the completion is then not the path meant.
PathText ExpandPath(const PathText& path, bool& directory_known);

// A path's directory (up to its last backslash or colon), name (up to the
// first dot after that) and extension (from that dot), each whole.
struct SplitResult {
    PathText directory;
    PathText name;
    PathText extension;
};
SplitResult SplitPath(const PathText& path);
