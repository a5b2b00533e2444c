// A case "run as a user without privileges" on Windows: the suite's user
// is an ordinary one there (Windows has no root that reads every file), so
// the case simply runs here.
#include "tests/support/Unprivileged.h"

void RunUnprivileged(const std::vector<std::string>&, const std::function<void()>& test_case) { test_case(); }
