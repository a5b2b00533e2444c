// Runs a test's case as a user without privileges, so that files the user
// may not read or write are refused as they are to everyone but root.
#pragma once

#include <functional>
#include <string>
#include <vector>

// When the suite runs as root: the folders (with everything in them) are
// given to `nobody`, and the case runs in a child process that has dropped
// to that user and its group, without supplementary groups. Its failures
// are printed there as usual and fail the calling test. When the suite runs
// as anyone else, the case simply runs here.
void RunUnprivileged(const std::vector<std::string>& folders, const std::function<void()>& test_case);
