// The memory disk: a map of absolute paths to folders and files.
#include "platform/test/MemoryDisk.h"

#include <cstring>
#include <map>

#include "platform/dos/ShortNames.h"

namespace {

// Keeps a whole disk in one map from absolute path to entry and serves it through two function
// tables, kMemoryFolders for folder questions and kMemoryDisk for opening and reading. Put builds
// the entries for the setup functions, and Find is the lookup behind listings, checks and reads.
// An open file holds its path, not a pointer to its entry, so a read looks the entry up again and
// sees the bytes as they are then. A listing and its short names share vectors in the same state,
// so the short names belong to the folder listed last.
struct MemoryEntry {
    bool folder = false;
    std::vector<std::uint8_t> bytes;
    std::uint16_t refused = 0;                // the DOS status an open gives; 0: it opens
    std::size_t fail_from = static_cast<std::size_t>(-1);  // reads fail from this offset on
    std::uint16_t read_status = 0;            // with this status
};

struct OpenMemoryFile {
    std::string path;
    std::size_t position = 0;
    bool open = false;
};

// The disk and what was last handed out of it. Written only here.
struct MemoryDiskState {
    // The root must be there from the start: a file directly under it has "/" as its parent, and
    // Check looks that parent up.
    std::map<std::string, MemoryEntry> entries{{"/", MemoryEntry{true, {}, 0, static_cast<std::size_t>(-1), 0}}};
    // The index is the file number. Closing only clears the open flag, so numbers are not reused
    // until the disk is cleared.
    std::vector<OpenMemoryFile> open_files;
    // The last folder listed: its names and short names, valid until the next listing.
    std::vector<std::string> listed_names;
    std::vector<const char*> listed_pointers;
    std::vector<ShortName> listed_short_names;
    std::vector<std::uint64_t> order;
    std::vector<std::uint32_t> slots;
};

MemoryDiskState disk;

std::string ParentOf(const std::string& path) {
    // Needs an absolute path. "/A/B" gives "/A"; "/A" has its only slash at 0 and gives "/", not
    // an empty string.
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

const MemoryEntry* Find(const char* path) {
    const auto found = disk.entries.find(path);
    return found == disk.entries.end() ? nullptr : &found->second;
}

// Handed out with the listing as a callback, so the work is done only when short names are wanted,
// and then for the whole folder at once.
const ShortName* WorkOutShortNames(void*) {
    const std::size_t count = disk.listed_pointers.size();
    disk.listed_short_names.assign(count, ShortName{});
    disk.order.assign(OrderWordsFor(count), 0);
    disk.slots.assign(HashSlotsFor(count), 0);
    FolderShortNames(disk.listed_pointers.data(), count, disk.listed_short_names.data(),
                     ShortNameScratch{disk.order.data(), disk.slots.data()});
    return disk.listed_short_names.data();
}

bool ListFolder(void*, const char* folder, FolderListing& listing) {
    const MemoryEntry* entry = Find(folder);
    if (entry == nullptr || !entry->folder) return false;
    disk.listed_names.clear();
    for (const auto& [path, held] : disk.entries) {
        // ParentOf("/") is "/" again, so without the first test the root would list itself under
        // an empty name.
        if (path != "/" && ParentOf(path) == folder) disk.listed_names.push_back(NameOf(path));
    }
    disk.listed_pointers.clear();
    // A second pass, because growing listed_names can move its strings and leave earlier pointers
    // dangling.
    for (const std::string& name : disk.listed_names) disk.listed_pointers.push_back(name.c_str());
    listing = FolderListing{disk.listed_pointers.data(), nullptr, disk.listed_pointers.size(), WorkOutShortNames,
                            nullptr};
    return true;
}

bool Exists(void*, const char* path) { return Find(path) != nullptr; }

bool IsFolder(void*, const char* path) {
    const MemoryEntry* entry = Find(path);
    return entry != nullptr && entry->folder;
}

bool Physical(void*, const char* folder, char* out, std::size_t capacity) {
    // The 1 is for the closing zero: "/DATA" needs a capacity of 6.
    if (!IsFolder(nullptr, folder) || std::strlen(folder) + 1 > capacity) return false;
    std::strcpy(out, folder);
    return true;
}

void Remember(void*, const char*) {}

const HostFolderSource kMemoryFolders{nullptr, ListFolder, Exists, IsFolder, Physical, Remember, nullptr, nullptr};

std::uint16_t Check(const char* host_path) {
    const MemoryEntry* entry = Find(host_path);
    // With only "/DATA" on the disk, "/DATA/X" gives 2 (file not found) and "/OLD/X" gives 3 (path
    // not found).
    if (entry == nullptr) return IsFolder(nullptr, ParentOf(host_path).c_str()) ? 2 : 3;
    if (entry->folder) return 5;
    return entry->refused;
}

std::uint16_t Open(const char* host_path, std::uint8_t, int& fd) {
    const std::uint16_t status = Check(host_path);
    if (status != 0) return status;
    fd = static_cast<int>(disk.open_files.size());
    disk.open_files.push_back(OpenMemoryFile{host_path, 0, true});
    return 0;
}

// The pointer holds only until the next Open, whose push_back may move the files.
OpenMemoryFile* OpenFileOf(int fd) {
    if (fd < 0 || static_cast<std::size_t>(fd) >= disk.open_files.size()) return nullptr;
    OpenMemoryFile& file = disk.open_files[static_cast<std::size_t>(fd)];
    return file.open ? &file : nullptr;
}

long Read(int fd, void* into, std::size_t count, std::uint16_t& status) {
    OpenMemoryFile* file = OpenFileOf(fd);
    const MemoryEntry* entry = file == nullptr ? nullptr : Find(file->path.c_str());
    if (entry == nullptr) {
        status = 100;
        return -1;
    }
    if (file->position >= entry->fail_from) {
        status = entry->read_status;
        return -1;
    }
    std::size_t end = file->position + count;
    if (end > entry->bytes.size()) end = entry->bytes.size();
    // With 10 bytes, fail_from 6 and reads of 4, the calls give 4 bytes, then 2, then -1 with
    // read_status.
    if (end > entry->fail_from) end = entry->fail_from;  // up to the failing byte, then the failure
    // The file may have been replaced by a shorter one while open; the position is then past the
    // end, and the plain difference would wrap.
    const std::size_t got = end > file->position ? end - file->position : 0;
    if (got > 0) std::memcpy(into, entry->bytes.data() + file->position, got);
    file->position += got;
    return static_cast<long>(got);
}

void Close(int fd) {
    if (OpenMemoryFile* file = OpenFileOf(fd)) file->open = false;
}

void ForgetFolders() {}

std::uint16_t Size(int fd, std::uint64_t& bytes) {
    OpenMemoryFile* file = OpenFileOf(fd);
    const MemoryEntry* entry = file == nullptr ? nullptr : Find(file->path.c_str());
    if (entry == nullptr) return 6;  // invalid handle
    bytes = entry->bytes.size();
    return 0;
}

const DosDisk kMemoryDisk{&kMemoryFolders, Check, Open, Read, Close, ForgetFolders, Size, nullptr};

MemoryEntry& Put(const std::string& path, bool folder) {
    if (path != "/") {
        // Climbs to the root first, so "/A/B/C" makes "/A", then "/A/B". A parent that was a file
        // becomes a folder.
        MemoryEntry& parent = Put(ParentOf(path), true);
        parent.folder = true;
    }
    MemoryEntry& entry = disk.entries[path];
    entry.folder = folder || entry.folder;
    return entry;
}

}  // namespace

void ClearMemoryDisk() { disk = MemoryDiskState{}; }

void PutMemoryFolder(const std::string& path) { Put(path, true); }

void PutMemoryFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    MemoryEntry& entry = Put(path, false);
    // Starting afresh also drops a refusal or read failure set earlier, so RefuseMemoryFile and
    // FailMemoryReads must come after this call.
    entry = MemoryEntry{};
    entry.bytes = bytes;
}

void RefuseMemoryFile(const std::string& path, std::uint16_t status) { Put(path, false).refused = status; }

void FailMemoryReads(const std::string& path, std::size_t offset, std::uint16_t status) {
    MemoryEntry& entry = Put(path, false);
    // An offset equal to the file's size lets all bytes through and fails the read that would have
    // reported the end.
    entry.fail_from = offset;
    entry.read_status = status;
}

const DosDisk& MemoryDisk() { return kMemoryDisk; }
