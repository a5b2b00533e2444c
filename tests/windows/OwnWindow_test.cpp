// When the program waits for a key before its console window closes: only
// in a window made for it alone, that it reads and writes itself.
#include "platform/windows/OwnWindow.h"

#include <gtest/gtest.h>

namespace {

TEST(OwnWindow, WaitsOnlyInAWindowOfItsOwn) {
    struct Case {
        ConsoleOwnership console;
        bool waits;
        const char* why;
    };
    const Case cases[] = {
        {{1, true, true, true, false}, true, "double-clicked: a window of its own"},
        {{2, true, true, true, false}, false, "started from a shell that shares the console"},
        {{1, false, true, true, false}, false, "a console without a window: nobody to read it"},
        {{1, true, false, true, false}, false, "keys from a pipe or a file"},
        {{1, true, true, false, false}, false, "output redirected: the window shows nothing of it"},
        {{0, false, false, false, false}, false, "no console at all"},
        {{1, true, true, true, true}, false, "Wine's console on a Unix terminal, which stays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(WaitsBeforeWindowCloses(c.console), c.waits);
    }
}

}  // namespace
