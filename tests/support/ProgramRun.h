// Test support for runs of the whole program on the test machine: the
// program's own state put back to its start, a run of StruvuMain, and a
// temporary host folder tree to serve as a drive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/test/TestMachine.h"

// Zeroes the program-wide state the program itself writes (FieldTable,
// ReadStatus, DisplayPath, TableFile, FullPath, QuitExitCode, ActiveScheme),
// as it is when a DOS program is loaded. Tests may reset program state this way; nothing
// in the program does.
void ResetProgramState();

// ResetProgramState, then StruvuMain on the test machine until it ends.
TestMachineResult RunStruvu(const TestMachineSetup& setup);

// A temporary host folder, removed with all it holds when the object goes.
// Paths are relative to its root and use '/'.
class TempFolderTree {
public:
    TempFolderTree();
    ~TempFolderTree();
    TempFolderTree(const TempFolderTree&) = delete;
    TempFolderTree& operator=(const TempFolderTree&) = delete;

    const std::string& Root() const { return root_; }
    std::string HostPath(const std::string& relative) const;

    void Folder(const std::string& relative);  // with its parents
    void File(const std::string& relative, const std::vector<std::uint8_t>& bytes);
    void Fifo(const std::string& relative);
    // Takes away every permission bit (a file the user may not read).
    void Unreadable(const std::string& relative);
    // Read-only: the permission bits, and where the host lets us (as root)
    // the immutable flag as well, so that not even root could open it for
    // writing. Undone before the tree is removed.
    void ReadOnly(const std::string& relative);
    bool ReadOnlyEnforced() const { return immutable_set_; }

    // A drive for the test machine: this tree as its root.
    TestDrive Drive(char letter, const std::string& current_directory) const;

private:
    std::string root_;
    std::vector<std::string> immutable_;  // host paths given the immutable flag
    bool immutable_set_ = false;
};

// A folder tree on the memory disk (platform/test/MemoryDisk.h), the disk
// emptied when it is made: the same calls as TempFolderTree, and files the
// host refuses or whose reads fail, without the host's file system. Its
// root is "/tree".
class MemoryFolderTree {
public:
    MemoryFolderTree();

    const std::string& Root() const { return root_; }
    std::string HostPath(const std::string& relative) const;

    void Folder(const std::string& relative);  // with its parents
    void File(const std::string& relative, const std::vector<std::uint8_t>& bytes);
    // A file the user may not read: its open is refused as access denied.
    void Unreadable(const std::string& relative);
    // Reads of the file fail with a disk read error from the byte at offset.
    void FailingReads(const std::string& relative, std::size_t offset);

    // A drive for the test machine: this tree as its root.
    TestDrive Drive(char letter, const std::string& current_directory) const;

private:
    std::string root_ = "/tree";
};
