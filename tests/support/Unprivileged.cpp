// A case run as `nobody` in a child when the suite runs as root.
#include "tests/support/Unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

void GiveTo(const std::string& folder, uid_t uid, gid_t gid) {
    std::error_code ignored;
    if (lchown(folder.c_str(), uid, gid) != 0) ADD_FAILURE() << "cannot give " << folder << " to nobody";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, ignored)) {
        if (lchown(entry.path().c_str(), uid, gid) != 0) ADD_FAILURE() << "cannot give " << entry.path();
    }
}

// In the child: drop to the user for good, run the case, and end with 0
// when it passed. Nothing of the suite runs after it.
[[noreturn]] void RunAs(uid_t uid, gid_t gid, const std::function<void()>& test_case) {
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || geteuid() == 0) {
        std::fprintf(stdout, "cannot drop to nobody\n");
        std::fflush(stdout);
        _exit(2);
    }
    try {
        test_case();
    } catch (const std::exception& error) {
        ADD_FAILURE() << "the case threw: " << error.what();
    } catch (...) {
        ADD_FAILURE() << "the case threw";
    }
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
}

}  // namespace

void RunUnprivileged(const std::vector<std::string>& folders, const std::function<void()>& test_case) {
    if (geteuid() != 0) {
        test_case();
        return;
    }
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "no user nobody to run the case as";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    for (const std::string& folder : folders) GiveTo(folder, uid, gid);

    std::fflush(stdout);  // nothing buffered here is printed twice
    std::fflush(stderr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0) << "fork failed";
    if (pid == 0) RunAs(uid, gid, test_case);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(passed) << "the case failed as nobody (its failures are printed above); wait status "
                        << status;
}
