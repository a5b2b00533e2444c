// The command line: options, the table's name, and its completion to the
// FullPath against the current drive and directory.
#pragma once

#include "platform/ShortText.h"

// Returns only when a table is to be listed, with full_path completed.
void ParseCommandLine(ShortText<79>& full_path);

ShortText<> ExpandPath(ShortText<> path);

struct SplitResult {
    ShortText<67> directory;
    ShortText<8> name;
    ShortText<4> extension;
};
SplitResult SplitPath(ShortText<> path);
