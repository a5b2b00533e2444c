// A run of the whole program on the test machine.
#include "tests/support/ProgramRun.h"

#include "driver/Program.h"
#include "platform/test/MemoryDisk.h"

TestMachineResult RunStruvu(const TestMachineSetup& setup) {
    // An earlier run in the same process leaves its results in the program's globals, so they are
    // put back before StruvuMain sees them.
    ResetProgramState();
    return RunOnTestMachine(setup, StruvuMain);
}

MemoryFolderTree::MemoryFolderTree() {
    // The disk is emptied before the root goes on it; the other way round the root folder would be
    // cleared away as well. Making a second tree therefore also wipes what the first one put
    // there.
    ClearMemoryDisk();
    PutMemoryFolder(root_);
}

std::string MemoryFolderTree::HostPath(const std::string& relative) const { return root_ + "/" + relative; }

void MemoryFolderTree::Folder(const std::string& relative) { PutMemoryFolder(HostPath(relative)); }

void MemoryFolderTree::File(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
    PutMemoryFile(HostPath(relative), bytes);
}

void MemoryFolderTree::Unreadable(const std::string& relative) { RefuseMemoryFile(HostPath(relative), 5); }

void MemoryFolderTree::FailingReads(const std::string& relative, std::size_t offset) {
    FailMemoryReads(HostPath(relative), offset, 100);
}

TestDrive MemoryFolderTree::Drive(char letter, const std::string& current_directory) const {
    TestDrive drive{letter, root_, current_directory};
    drive.on_memory_disk = true;
    return drive;
}
