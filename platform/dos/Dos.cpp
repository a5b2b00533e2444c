// The emulated DOS: the command line's arguments, the drive table, the file handles with
// their read-ahead, the I/O status and the one way a run ends.
#include "platform/dos/Dos.h"

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/dos/AsciiText.h"
#include "platform/dos/Console.h"
#include "platform/dos/DosPaths.h"
#include "platform/pc/Display.h"

namespace {

inline constexpr std::size_t kCommandTailChars = 32768;  // the whole tail, not DOS's 126: its limit
inline constexpr std::size_t kMaxArguments = 1024;
inline constexpr int kHandleCount = 8;                 // files open at once
inline constexpr std::size_t kReadAheadBytes = 4096;

// One open file: the host descriptor and what was read ahead of the
// program into the handle's buffer (DosState's read_ahead): the file's
// bytes from the position of the last host read, the program's position
// buffer_pos into them.
struct FileHandle {
    bool in_use = false;
    int fd = 0;  // while in_use
    std::size_t buffer_len = 0;  // bytes in the buffer
    std::size_t buffer_pos = 0;  // the next byte the program reads
};

// One argument, read where it lies: in the words the command line was set
// from, which outlive the run.
struct Argument {
    const std::uint8_t* chars = nullptr;
    std::uint16_t length = 0;
};

// What every run touches comes first and lies together: the few words of
// state and the handles; the buffers, the arguments and the drives
// follow, each touched only as far as a run uses it.
struct DosState {
    int argument_count = 0;
    std::size_t tail_length = 0;               // the tail's characters: the words joined by one blank
    bool tail_cut = false;                     // words given did not fit
    const char* const* typed_words = nullptr;   // the host's words as typed (SetTypedWords)
    int typed_count = 0;
    std::uint16_t io_status = 0;                // status of the last file operation
    const DosDisk* disk = nullptr;              // where the files are (ConnectDisk)
    std::size_t drive_slots_used = 0;           // AddDrive fills the table's slots in order: these
    // The run in progress, and what takes its exit code (RunUntilExit).
    bool run_active = false;
    void (*ended)(std::uint8_t exit_code) = nullptr;
    // A part of the program run as a program of its own (RunAsProgram):
    // where its end goes back to, and the code it brings.
    bool part_active = false;
    std::uint8_t part_exit_code = 0;
    std::jmp_buf part_exit = {};
    FileHandle handles[kHandleCount];           // the handle pool
    int handles_used = 0;                       // OpenFile takes the first free one: these have been
    std::uint8_t read_ahead[kHandleCount][kReadAheadBytes] = {};  // each handle's buffer
    Argument arguments[kMaxArguments];          // the arguments, in order
    DriveTable drives;                          // the drives that exist
    char own_path[kHostPathCapacity + 8] = {};  // a true name as the host spells it (a few bytes longer)
};

constinit DosState dos;  // written only here

bool IsArgChar(std::uint8_t ch) { return ch > 0x20; }

void AddArgument(const char* chars, std::size_t count) {
    if (dos.argument_count == static_cast<int>(kMaxArguments)) {
        dos.tail_cut = true;
        return;
    }
    dos.arguments[dos.argument_count++] =
        Argument{reinterpret_cast<const std::uint8_t*>(chars), static_cast<std::uint16_t>(count)};
}

// One word of count characters added to the tail, behind a blank; false
// (and the tail marked not whole) when it does not fit whole.
bool AddWord(std::size_t count) {
    const std::size_t blank = dos.tail_length > 0 ? 1 : 0;
    if (dos.tail_cut || dos.tail_length + blank + count > kCommandTailChars) {
        dos.tail_cut = true;
        return false;
    }
    dos.tail_length += blank + count;
    return true;
}

void ClearTail() {
    dos.tail_length = 0;
    dos.argument_count = 0;
    dos.tail_cut = false;
    dos.typed_words = nullptr;
    dos.typed_count = 0;
}

FileHandle* HandleOf(const DosFile& file) {
    if (!file.open || file.handle < 0 || file.handle >= kHandleCount) return nullptr;
    FileHandle& handle = dos.handles[file.handle];
    return handle.in_use ? &handle : nullptr;
}

std::uint8_t* BufferOf(const FileHandle* handle) { return dos.read_ahead[handle - dos.handles]; }

void Release(FileHandle& handle) {
    if (handle.fd >= 0) dos.disk->close(handle.fd);
    handle.in_use = false;
    handle.fd = -1;
    handle.buffer_len = 0;
    handle.buffer_pos = 0;
}

}  // namespace

// ---- Command line ----------------------------------------------------------

int ArgCount() { return dos.argument_count; }

PathText ArgText(int index) {
    PathText text;
    ArgText(index, text);
    return text;
}

void ArgText(int index, PathText& text) {
    text.length = 0;
    if (index < 1 || index > dos.argument_count) return;
    const Argument& argument = dos.arguments[index - 1];
    text.length = static_cast<std::uint16_t>(CopyChars(text.chars, PathText::capacity, argument.chars, argument.length));
}

bool ArgTyped(int index, const char*& chars, std::size_t& length) {
    chars = nullptr;
    length = 0;
    // Each word the host gave is one argument, an empty one too: the
    // index-th word, read where it lies, whole.
    if (index < 1 || index > dos.argument_count || index > dos.typed_count) return false;
    chars = dos.typed_words[index - 1];
    length = std::strlen(chars);
    return true;
}

void SetTypedWords(const char* const* words, int word_count) {
    dos.typed_words = words;
    dos.typed_count = word_count;
}

ShortText<> ArgStart(int index) {
    if (index < 1 || index > dos.argument_count) return ShortText<>{};
    const Argument& argument = dos.arguments[index - 1];
    return TextFromBytes<255>(argument.chars, argument.length);
}

bool CommandTailWhole() { return !dos.tail_cut; }

void SetCommandTail(const char* const* words, int word_count) {
    ClearTail();
    for (int i = 0; i < word_count; ++i) {
        const char* const word = words[i];
        const std::size_t count = std::strlen(word);
        if (!AddWord(count)) break;
        // The runs above 20h in the word; a blank joins no two words.
        for (std::size_t pos = 0; pos < count;) {
            while (pos < count && !IsArgChar(static_cast<std::uint8_t>(word[pos]))) ++pos;
            std::size_t end = pos;
            while (end < count && IsArgChar(static_cast<std::uint8_t>(word[end]))) ++end;
            if (end > pos) AddArgument(word + pos, end - pos);
            pos = end;
        }
    }
}

void SetHostArguments(const char* words, std::size_t bytes, bool all_words) {
    ClearTail();
    for (std::size_t at = 0; at < bytes;) {
        const char* const word = words + at;
        const std::size_t count = std::strlen(word);
        if (!AddWord(count)) break;
        AddArgument(word, count);  // an empty word too: the shell was given an empty name
        at += count + 1;
    }
    if (!all_words) dos.tail_cut = true;
}

// ---- Drives and directories ------------------------------------------------

std::uint8_t CurrentDrive() { return dos.drives.current; }

const PathText* CurrentDirectoryHeld(std::uint8_t drive_letter) {
    const DosDrive* drive = FindDrive(dos.drives, drive_letter);
    if (drive == nullptr) return nullptr;  // DOS: invalid drive
    if (drive->directory_gone && DriveDirectory(*drive).length == 0) return nullptr;
    return &DriveDirectory(*drive);
}

bool CurrentDirectory(std::uint8_t drive_letter, PathText& directory) {
    const PathText* const held = CurrentDirectoryHeld(drive_letter);
    if (held == nullptr) return false;
    directory = *held;
    return true;
}

void ConnectDisk(const DosDisk& disk) { dos.disk = &disk; }

void ClearDrives() {
    if (dos.disk != nullptr) dos.disk->forget_folders();  // a new run reads its folders afresh
    for (std::size_t i = 0; i < dos.drive_slots_used; ++i) dos.drives.drives[i].letter = 0;
    dos.drive_slots_used = 0;
    dos.drives.current = 'C';
}

namespace {

// The drive of that letter, set to the host folder with the root current
// and not gone; nullptr when it cannot be added.
DosDrive* AddDriveAtRoot(std::uint8_t letter, const char* host_folder) {
    letter = UpperAscii(letter);
    if (letter < 'A' || letter > 'Z') return nullptr;
    const std::size_t length = std::strlen(host_folder);
    if (length == 0 || length >= kHostPathCapacity) return nullptr;
    // The drive of that letter, else the first free slot, else the next
    // slot not yet filled.
    DosDrive* slot = nullptr;
    for (std::size_t i = 0; i < dos.drive_slots_used && slot == nullptr; ++i) {
        if (dos.drives.drives[i].letter == letter) slot = &dos.drives.drives[i];
    }
    for (std::size_t i = 0; i < dos.drive_slots_used && slot == nullptr; ++i) {
        if (dos.drives.drives[i].letter == 0) slot = &dos.drives.drives[i];
    }
    if (slot == nullptr) {
        if (dos.drive_slots_used == kMaxDrives) return nullptr;
        slot = &dos.drives.drives[dos.drive_slots_used++];
    }
    slot->letter = letter;
    SetDriveRoot(*slot, host_folder);
    slot->directory_gone = false;
    return slot;
}

}  // namespace

bool AddDrive(std::uint8_t letter, const char* host_folder, const PathText& current_directory) {
    DosDrive* const drive = AddDriveAtRoot(letter, host_folder);
    if (drive == nullptr) return false;
    DriveDirectory(*drive) = current_directory;
    return true;
}

PathText* AddDriveToFill(std::uint8_t letter, const char* host_folder) {
    DosDrive* const drive = AddDriveAtRoot(letter, host_folder);
    return drive == nullptr ? nullptr : &DriveDirectory(*drive);
}

void MarkDirectoryGone(std::uint8_t letter) {
    if (DosDrive* drive = const_cast<DosDrive*>(FindDrive(dos.drives, letter))) {
        drive->directory_gone = true;
    }
}

void SetCurrentDrive(std::uint8_t letter) {
    dos.drives.current = UpperAscii(letter);
}

// ---- Files -------------------------------------------------------------------

void AssignFile(DosFile& file, const PathText& path) {
    file.name = path;
    file.assigned = true;
}

std::uint16_t GetFileAttributes(const PathText& path, std::uint8_t& attributes) {
    attributes = 0;
    if (dos.disk == nullptr) return 3;
    HostPath host_path;
    const std::uint16_t resolved = ResolveDosPath(path, dos.drives, *dos.disk->folders, host_path);
    if (resolved != 0) return resolved;
    // One look at the entry for the common answer, a file; only what is
    // not one is asked whether it is a folder.
    const std::uint16_t checked = dos.disk->check(host_path.text);
    if (checked == 0) {
        attributes = kAttributeArchive;
        return 0;
    }
    if (checked != 5) return checked;
    const HostFolderSource& folders = *dos.disk->folders;
    if (folders.is_folder != nullptr && folders.is_folder(folders.context, host_path.text)) {
        attributes = kAttributeFolder;
    }
    return 0;  // there, but neither a file nor a folder (a device, a FIFO): no attribute
}

std::uint16_t TrueName(const PathText& path, PathText& true_name) {
    true_name.length = 0;
    if (dos.disk == nullptr) return 3;
    HostPath host_path;
    const std::uint16_t resolved = ResolveDosPath(path, dos.drives, *dos.disk->folders, host_path);
    if (resolved != 0) return resolved;
    const char* name = host_path.text;
    if (dos.disk->own_path != nullptr) {
        if (!dos.disk->own_path(host_path.text, dos.own_path, sizeof dos.own_path)) return 3;
        name = dos.own_path;
    }
    for (std::size_t i = 0; name[i] != '\0' && true_name.length < true_name.capacity; ++i) {
        AppendChar(true_name, static_cast<std::uint8_t>(name[i]));
    }
    return 0;
}

namespace {

// The last component of a DOS path names one of the host's devices.
bool NamesDevice(const PathText& path) {
    if (dos.disk->names_device == nullptr) return false;
    std::size_t start = path.length;
    while (start > 0 && path.chars[start - 1] != '\\' && path.chars[start - 1] != ':') --start;
    return start < path.length && dos.disk->names_device(path.chars + start, path.length - start);
}

}  // namespace

void OpenFile(DosFile& file, std::uint8_t access_code) {
    if (!file.assigned) {
        dos.io_status = 102;
        return;
    }
    if (FileHandle* handle = HandleOf(file)) Release(*handle);  // opening again closes first
    file.open = false;
    file.handle = -1;

    if (access_code != kAccessRead && access_code != kAccessWrite && access_code != kAccessReadWrite) {
        dos.io_status = 12;  // invalid access code
        return;
    }
    if (dos.disk == nullptr) {
        dos.io_status = 3;  // no disk: no drive
        return;
    }

    HostPath host_path;
    const std::uint16_t resolved = ResolveDosPath(file.name, dos.drives, *dos.disk->folders, host_path);
    if (resolved == 2 && NamesDevice(file.name)) {
        dos.io_status = 5;  // a device, not a table
        return;
    }
    if (resolved != 0) {
        dos.io_status = resolved;
        return;
    }
    const std::uint16_t checked = dos.disk->check(host_path.text);
    if (checked != 0) {
        dos.io_status = checked;
        return;
    }

    int slot = -1;
    for (int i = 0; i < kHandleCount && slot < 0; ++i) {
        if (!dos.handles[i].in_use) slot = i;
    }
    if (slot < 0) {
        dos.io_status = 4;  // too many open files
        return;
    }

    int fd = -1;
    const std::uint16_t opened = dos.disk->open(host_path.text, access_code, fd);
    if (opened != 0) {
        dos.io_status = opened;
        return;
    }

    if (slot >= dos.handles_used) dos.handles_used = slot + 1;
    FileHandle& handle = dos.handles[slot];
    handle.in_use = true;
    handle.fd = fd;
    handle.buffer_len = 0;
    handle.buffer_pos = 0;
    file.handle = slot;
    file.open = true;
    dos.io_status = 0;
}

namespace {

// ReadBlock past what the buffer holds: from the buffer as far as it goes,
// then from the host.
std::uint16_t ReadBlockFromHost(FileHandle* handle, void* buffer, std::uint16_t count) {
    if (handle == nullptr) {
        dos.io_status = 103;
        return 0;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t wanted = count - done;
        if (handle->buffer_pos < handle->buffer_len) {
            std::size_t n = handle->buffer_len - handle->buffer_pos;
            if (n > wanted) n = wanted;
            std::memcpy(out + done, BufferOf(handle) + handle->buffer_pos, n);
            handle->buffer_pos += n;
            done += n;
            continue;
        }
        // The buffer is used up. A large read goes straight to the caller;
        // a small one refills the buffer, so that a run of small reads costs
        // one host read per 4096 bytes.
        const bool direct = wanted >= kReadAheadBytes;
        std::uint16_t status = 0;
        const long got = direct ? dos.disk->read(handle->fd, out + done, wanted, status)
                                : dos.disk->read(handle->fd, BufferOf(handle), kReadAheadBytes, status);
        if (got < 0) {
            dos.io_status = status;  // 100, or 152 for a device gone
            return static_cast<std::uint16_t>(done);
        }
        if (got == 0) break;  // the end of the file
        if (direct) {
            done += static_cast<std::size_t>(got);
        } else {
            handle->buffer_len = static_cast<std::size_t>(got);
            handle->buffer_pos = 0;
        }
    }
    dos.io_status = 0;
    return static_cast<std::uint16_t>(done);
}

}  // namespace

// A table is read in blocks of 32 bytes, nearly all of them in the buffer
// already: that case takes a copy and no more.
std::uint16_t ReadBlock(DosFile& file, void* buffer, std::uint16_t count) {
    FileHandle* handle = HandleOf(file);
    if (handle != nullptr && count != 0 && handle->buffer_len - handle->buffer_pos >= count) {
        std::memcpy(buffer, BufferOf(handle) + handle->buffer_pos, count);
        handle->buffer_pos += count;
        dos.io_status = 0;
        return count;
    }
    return ReadBlockFromHost(handle, buffer, count);
}

void CloseFile(DosFile& file) {
    FileHandle* handle = HandleOf(file);
    if (handle == nullptr) {
        dos.io_status = 103;
        return;
    }
    Release(*handle);
    file.open = false;
    file.handle = -1;
    dos.io_status = 0;
}

std::uint64_t FileSize(DosFile& file) {
    FileHandle* handle = HandleOf(file);
    if (handle == nullptr) {
        dos.io_status = 103;
        return 0;
    }
    std::uint64_t bytes = 0;
    dos.io_status = dos.disk->size(handle->fd, bytes);
    return dos.io_status == 0 ? bytes : 0;
}

std::uint16_t FindFile(const PathText& path) {
    if (dos.disk == nullptr) return 3;
    HostPath host_path;
    const std::uint16_t resolved = ResolveDosPath(path, dos.drives, *dos.disk->folders, host_path);
    if (resolved != 0) return resolved;
    return dos.disk->check(host_path.text);
}

std::uint16_t TakeIoStatus() {
    const std::uint16_t status = dos.io_status;
    dos.io_status = 0;
    return status;
}

void ResetFiles() {
    for (int i = 0; i < dos.handles_used; ++i) {
        if (dos.handles[i].in_use) Release(dos.handles[i]);
    }
    dos.io_status = 0;
}

// ---- Ending the program ----------------------------------------------------

void RunUntilExit(void (*program)(), void (*ended)(std::uint8_t exit_code)) {
    if (dos.run_active) std::abort();  // a run inside a run: a fault in the platform's caller
    dos.run_active = true;
    dos.ended = ended;
    program();
    ExitProgram(0);
}

// The frames between RunAsProgram and the ExitProgram that ends the part
// are the program's own and the emulated DOS's (a report, a quit key, the
// console's break), which hold no object with a destructor: the jump back
// leaves nothing undone.
std::uint8_t RunAsProgram(void (*part)()) {
    if (!dos.run_active || dos.part_active) std::abort();  // only the program itself runs one, one at a time
    dos.part_active = true;
    dos.part_exit_code = 0;
    if (setjmp(dos.part_exit) == 0) part();
    dos.part_active = false;
    ResetFiles();  // DOS closes what the child left open
    return dos.part_exit_code;
}

void ExitProgram(std::uint8_t code) {
    if (!dos.run_active) std::abort();  // no run to end, or ending already: a fault of the platform's
    // Only the program's own frames and the emulated DOS's lie between here
    // and the run's start (or the part's): they hold nothing to destroy,
    // which the jump back of a part needs. A host's or a test's, which may,
    // lie between only while a call into the host is under way.
    if (HostCallUnderWay()) std::abort();
    if (dos.part_active) {
        // The end of a part run as a program: back to the program that ran
        // it, the display and the files left to it.
        dos.part_exit_code = code;
        std::longjmp(dos.part_exit, 1);
    }
    DisplayFinish();
    ResetFiles();  // DOS closes what the program left open
    dos.run_active = false;
    dos.ended(code);
    std::abort();  // ended returned: no way back into a program that has ended
}

void RunTimeError(std::uint8_t error_number) {
    // The fault address: the caller's return address, shown as a segment
    // and an offset the way the run time names a place in the program.
    const auto address = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    const auto segment = static_cast<unsigned>((address >> 16) & 0xFFFF);
    const auto offset = static_cast<unsigned>(address & 0xFFFF);
    static constexpr char kHex[] = "0123456789ABCDEF";

    ShortText<> line("Runtime error ");
    char digits[kMaxDecimalDigits];
    const std::size_t count = DecimalDigits(error_number, digits);
    for (std::size_t i = 0; i < count; ++i) AppendChar(line, static_cast<std::uint8_t>(digits[i]));
    Append(line, " at ");
    for (int shift = 12; shift >= 0; shift -= 4) AppendChar(line, static_cast<std::uint8_t>(kHex[(segment >> shift) & 0xF]));
    AppendChar(line, ':');
    for (int shift = 12; shift >= 0; shift -= 4) AppendChar(line, static_cast<std::uint8_t>(kHex[(offset >> shift) & 0xF]));
    AppendChar(line, '.');
    ConsoleWriteLine(line);
    ExitProgram(error_number);
}
