// Host errors met on the real host, as DOS statuses: the host's own limit
// of open files, and a read the device fails.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/dos/Dos.h"
#include "platform/host/HostFiles.h"

namespace {

void OnlyDriveC() {
    ConnectDisk(HostDisk());
    ClearDrives();
    AddDrive('C', "/", "");
    SetCurrentDrive('C');
    ResetFiles();
}

TEST(HostErrors, NoDescriptorLeftIsTooManyOpenFiles) {
    const pid_t pid = fork();
    if (pid == 0) {
        OnlyDriveC();
        // The lowest free descriptor becomes the limit: the host can open no more.
        const int next = dup(0);
        close(next);
        const rlimit limit{static_cast<rlim_t>(next), static_cast<rlim_t>(next)};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(99);
        DosFile file;
        AssignFile(file, "C:\\PROC\\SELF\\STATUS");
        OpenFile(file, kAccessRead);
        _exit(TakeIoStatus());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4);
}

TEST(HostErrors, AReadTheDeviceFailsIsADiskReadError) {
    // The process's own memory as a file: its first page is never mapped,
    // so the host opens it and fails the read with EIO.
    OnlyDriveC();
    DosFile file;
    AssignFile(file, "C:\\PROC\\SELF\\MEM");
    OpenFile(file, kAccessRead);
    ASSERT_EQ(TakeIoStatus(), 0);
    std::uint8_t buffer[32];
    EXPECT_EQ(ReadBlock(file, buffer, 32), 0);
    EXPECT_EQ(TakeIoStatus(), 100);
    CloseFile(file);
    EXPECT_EQ(TakeIoStatus(), 0);
    ConnectDisk(HostDisk());
    ClearDrives();
}

}  // namespace
