// The host's files behind the emulated DOS: its folders read once per run,
// the disk of regular files, host errors as DOS statuses, drive C: and the
// command line.
#include "platform/host/HostFiles.h"

#include <atomic>
#include <cstring>
#include <new>

#include "platform/dos/CodePage.h"
#include "platform/dos/Dos.h"
#include "platform/host/HostFileSystem.h"

namespace {

// ---- The host's folders, each read once per run ---------------------------
// One listing holds at most kFolderEntries entries and kFolderNameBytes of
// names: a folder with more is not listed at all, its entries are reached
// only by their names as written (TakeUnlisted), and on the command line
// they stay as typed, since short names could not be stable for a folder
// seen in part. The store holds several such listings, with the short
// names worked out for them so far, and the folders that could not be
// listed.
inline constexpr std::size_t kFolderEntries = 16384;
inline constexpr std::size_t kFolderNameBytes = 1 << 20;
inline constexpr std::size_t kStoreEntries = 4 * kFolderEntries;
inline constexpr std::size_t kStoreNameBytes = 4 * kFolderNameBytes;
inline constexpr std::size_t kStoreFolders = 4096;
inline constexpr std::size_t kStorePathBytes = 1 << 20;
// What one entry takes besides its name: its place in the names and its
// short name.
inline constexpr std::size_t kEntryBytes = sizeof(const char*) + sizeof(ShortName);
inline constexpr std::size_t kStoreBytes = kStorePathBytes + kStoreNameBytes + kStoreEntries * kEntryBytes;
static_assert(kStoreBytes % 8 == 0, "a listing's places, aligned behind its names, stay inside the arena");

struct StoredFolder {
    std::uint32_t hash = 0;         // of the folder's path
    std::uint32_t path_at = 0;      // the path, in the arena
    std::uint32_t path_length = 0;
    std::uint32_t names_at = 0;     // its names (pointers into the arena), in the arena
    std::uint32_t short_names_at = 0;  // its short names, in the arena, when given all at once
    std::uint32_t count = 0;
    bool listed = false;            // false: the folder could not be listed
    bool all_short_names = false;   // its short names are at short_names_at (the file system keeps some)
    KnownShortNames known;          // else those worked out so far, as they were asked for
};

// The counts first, together: emptying the store writes one page. The
// first folders' records follow them and the arena follows those: each
// folder's path, names and their places follow one another in the arena,
// so that a run's few small folders, their records and the counts take one
// page. The other records and the work space come behind the arena.
inline constexpr std::size_t kNearFolders = 8;
struct alignas(4096) FolderStore {
    std::size_t folder_count = 0;           // in folders
    std::size_t arena_used = 0;             // bytes of arena
    std::uint64_t reads = 0;                // folders read from the host, since the process began
    // The disk's host reads since the process began (HostReadCalls): kept
    // with the counts, on the page a run writes first anyway.
    std::uint64_t disk_reads = 0;
    StoredFolder near_folders[kNearFolders];  // the folders asked for this run: the first ones
    alignas(8) char arena[kStoreBytes] = {};
    StoredFolder far_folders[kStoreFolders - kNearFolders];  // and the rest
    // Where a listing's short names are worked out (FolderShortNames' work
    // space, the places of the file system's 8.3 names): touched only by a
    // folder that needs it.
    alignas(8) unsigned char work[ShortNameWorkBytes(kFolderEntries)] = {};
};

// Constant-initialised: all zero, so it costs no start-up work and no page
// is touched before a folder is read.
constinit FolderStore store;  // written only here
void ForgetListings();

// A folder's path told from the others cheaply: its length and its last
// eight bytes (the paths of one run share their beginnings). The path itself
// is compared when the hash matches.
std::uint32_t PathHash(const char* path, std::size_t length) {
    std::uint64_t tail = 0;
    const std::size_t take = length < sizeof tail ? length : sizeof tail;
    std::memcpy(&tail, path + length - take, take);
    tail ^= tail >> 29;
    tail *= 0x9E3779B97F4A7C15u;
    return static_cast<std::uint32_t>(tail >> 32) ^ static_cast<std::uint32_t>(length);
}

enum class ReadOutcome { Listed, NotListable, StoreFull };

// A folder being read into the arena: where its names begin, how far it
// has come, and why it stopped. Each entry's name is followed by the 8.3
// name the file system keeps for it, empty where it keeps none. The places
// of a folder's first names go ahead of its names, where the listing's
// places will be when there are no more (a small folder's then take no
// page of their own); those of a bigger folder's other names go to the
// store's work space, and all of them behind the names at the end.
inline constexpr std::size_t kNearPlaces = 64;
struct FolderReading {
    std::size_t places_at = 0;   // the arena's use when it began, aligned: the first places
    std::size_t first_byte = 0;  // where the names begin, after those
    std::size_t entries = 0;
    std::size_t bytes = 0;       // the arena's use so far
    std::size_t kept_short = 0;  // entries the file system gave an 8.3 name
    ReadOutcome outcome = ReadOutcome::Listed;
};

const char** FarPlaces() { return reinterpret_cast<const char**>(store.work); }

// The record of folder index (below kStoreFolders).
StoredFolder& FolderAt(std::size_t index) {
    return index < kNearFolders ? store.near_folders[index] : store.far_folders[index - kNearFolders];
}

bool TakeName(void* context, const char* name, const char* short_name) {
    FolderReading& reading = *static_cast<FolderReading*>(context);
    const std::size_t name_size = std::strlen(name) + 1;
    const std::size_t short_size = short_name[0] == '\0' ? 1 : std::strlen(short_name) + 1;
    const std::size_t size = name_size + short_size;
    if (reading.entries == kFolderEntries || reading.bytes - reading.first_byte + size > kFolderNameBytes) {
        reading.outcome = ReadOutcome::NotListable;  // more than a listing may hold
        return false;
    }
    if (reading.bytes + size + 8 + (reading.entries + 1) * kEntryBytes > kStoreBytes) {
        reading.outcome = ReadOutcome::StoreFull;  // its places and short names would not fit behind
        return false;
    }
    std::memmove(store.arena + reading.bytes, name, name_size);  // read into the arena: it may lie just behind
    const char* place = store.arena + reading.bytes;
    if (reading.entries < kNearPlaces) {
        reinterpret_cast<const char**>(store.arena + reading.places_at)[reading.entries] = place;
    } else {
        FarPlaces()[reading.entries - kNearPlaces] = place;
    }
    if (short_size == 1) {
        store.arena[reading.bytes + name_size] = '\0';
    } else {
        std::memmove(store.arena + reading.bytes + name_size, short_name, short_size);
    }
    ++reading.entries;
    if (short_size > 1) ++reading.kept_short;
    reading.bytes += size;
    return true;
}

// Where the host reads the next batch of a folder's entries: the arena
// behind the names so far, so that each name is only moved down, never
// copied out of a buffer of its own. A batch at most as big as the host's
// own buffer, so that a big folder touches no more of the arena than its
// names and their places take.
inline constexpr std::size_t kReadingRoom = 32768;
char* ReadingRoom(void* context, std::size_t& capacity) {
    const FolderReading& reading = *static_cast<const FolderReading*>(context);
    const std::size_t at = (reading.bytes + 7) & ~std::size_t{7};
    capacity = 0;
    if (at >= kStoreBytes) return nullptr;
    capacity = kStoreBytes - at < kReadingRoom ? kStoreBytes - at : kReadingRoom;
    return store.arena + at;
}

// The file system's own 8.3 names, where it keeps one for every entry whose
// name is not an 8.3 name already: those are then the entries' short names
// (a DOS program there sees them so). Where it keeps none, or only some,
// the folder keeps the aliases given here, so that no two entries can
// share a short name. host_short: each entry's, "" for none.
void TakeKeptShortNames(const char* const* names, const char* const* host_short, std::size_t count,
                        ShortName* short_names) {
    for (std::size_t i = 0; i < count; ++i) {
        ShortName checked;
        if (host_short[i][0] == '\0' ? !IsDosName(names[i]) : !DosNameOf(host_short[i], checked)) return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (host_short[i][0] != '\0') DosNameOf(host_short[i], short_names[i]);
    }
}

// Reads the folder's names into the arena behind what it holds, then their
// places (and, where the file system keeps 8.3 names, every short name).
// StoreFull: they did not fit what is left of the arena (but would fit an
// empty one).
ReadOutcome ReadFolder(const char* folder, StoredFolder& entry) {
    FolderReading reading;
    reading.places_at = (store.arena_used + 7) & ~std::size_t{7};
    reading.first_byte = reading.bytes = reading.places_at + kNearPlaces * sizeof(const char*);
    const FolderRead read = HostReadFolder(folder, TakeName, &reading, ReadingRoom);
    if (read == FolderRead::NotOpened) return ReadOutcome::NotListable;
    ++store.reads;
    if (read == FolderRead::Stopped && reading.outcome == ReadOutcome::Listed) {
        reading.outcome = ReadOutcome::NotListable;  // the read failed part way
    }
    if (reading.outcome != ReadOutcome::Listed) return reading.outcome;
    const std::size_t entries = reading.entries;
    // The places of the names ahead of them, else all behind them.
    std::size_t names_at = reading.places_at;
    store.arena_used = entries == 0 ? reading.places_at : (reading.bytes + 7) & ~std::size_t{7};
    if (entries > 0 && entries < kNearPlaces) {
        // Fewer than the places made room for: the names move down onto
        // the room left over, so that the next folder follows them closely.
        const std::size_t gap = (kNearPlaces - entries) * sizeof(const char*);
        std::memmove(store.arena + reading.first_byte - gap, store.arena + reading.first_byte,
                     reading.bytes - reading.first_byte);
        auto* places = reinterpret_cast<const char**>(store.arena + reading.places_at);
        for (std::size_t i = 0; i < entries; ++i) places[i] -= gap;
        store.arena_used = (reading.bytes - gap + 7) & ~std::size_t{7};
    } else if (entries > kNearPlaces) {
        names_at = store.arena_used;
        auto* names = reinterpret_cast<const char**>(store.arena + names_at);
        std::memcpy(names, store.arena + reading.places_at, kNearPlaces * sizeof(const char*));
        std::memcpy(names + kNearPlaces, FarPlaces(), (entries - kNearPlaces) * sizeof(const char*));
        store.arena_used = names_at + entries * sizeof(const char*);
    }
    const char* const* names = reinterpret_cast<const char* const*>(store.arena + names_at);
    entry.names_at = static_cast<std::uint32_t>(names_at);
    entry.count = static_cast<std::uint32_t>(entries);
    if (reading.kept_short == 0) return ReadOutcome::Listed;  // short names worked out as they are asked for

    // The file system keeps 8.3 names: every short name is given at once,
    // with the file system's where it keeps one for each long name.
    const std::size_t short_names_at = store.arena_used;
    auto* short_names = reinterpret_cast<ShortName*>(store.arena + short_names_at);
    for (std::size_t i = 0; i < entries; ++i) short_names[i] = ShortName{};
    auto* scratch = reinterpret_cast<std::uint32_t*>(store.work);
    FolderShortNames(names, entries, short_names, scratch);
    // The file system's 8.3 names, each behind its name; their places
    // go where the short names' work space was.
    auto* host_short = reinterpret_cast<const char**>(store.work);
    static_assert(sizeof store.work >= kFolderEntries * sizeof(const char*));
    for (std::size_t i = 0; i < entries; ++i) host_short[i] = names[i] + std::strlen(names[i]) + 1;
    TakeKeptShortNames(names, host_short, entries, short_names);
    entry.short_names_at = static_cast<std::uint32_t>(short_names_at);
    entry.all_short_names = true;
    store.arena_used = short_names_at + entries * sizeof(ShortName);
    return ReadOutcome::Listed;
}

StoredFolder* FindStored(const char* folder, std::size_t length, std::uint32_t hash) {
    for (std::size_t i = 0; i < store.folder_count; ++i) {
        StoredFolder& stored = FolderAt(i);
        if (stored.hash == hash && stored.path_length == length &&
            std::memcmp(store.arena + stored.path_at, folder, length) == 0) {
            return &stored;
        }
    }
    return nullptr;
}

// The folder's listing: from the store, else read from the host and kept.
bool ListHostFolder(void*, const char* folder, FolderListing& listing) {
    const std::size_t length = std::strlen(folder);
    const std::uint32_t hash = PathHash(folder, length);
    StoredFolder* stored = FindStored(folder, length, hash);
    if (stored == nullptr) {
        if (store.folder_count == kStoreFolders || store.arena_used + length + 1 > kStoreBytes) {
            ForgetListings();
        }
        // The path first (a host path is < 4096), then what the folder holds.
        StoredFolder entry;
        entry.hash = hash;
        entry.path_at = static_cast<std::uint32_t>(store.arena_used);
        entry.path_length = static_cast<std::uint32_t>(length);
        std::memcpy(store.arena + store.arena_used, folder, length + 1);
        store.arena_used += length + 1;
        ReadOutcome outcome = ReadFolder(folder, entry);
        if (outcome == ReadOutcome::StoreFull) {
            ForgetListings();  // every listing handed out before is given up
            entry.path_at = 0;
            std::memcpy(store.arena, folder, length + 1);
            store.arena_used = length + 1;
            outcome = ReadFolder(folder, entry);
        }
        // Kept either way: a folder that cannot be listed is not tried again.
        entry.listed = outcome == ReadOutcome::Listed;
        stored = &FolderAt(store.folder_count++);
        *stored = entry;
    }
    if (!stored->listed) return false;
    listing.names = reinterpret_cast<const char* const*>(store.arena + stored->names_at);
    listing.short_names =
        stored->all_short_names ? reinterpret_cast<const ShortName*>(store.arena + stored->short_names_at) : nullptr;
    listing.count = stored->count;
    listing.known = &stored->known;
    listing.work = store.work;
    return true;
}

// Whether the folder's listing is in the store: its names answer for an
// exact name then, without a look at the host.
bool HostFolderAtHand(void*, const char* folder) {
    const std::size_t length = std::strlen(folder);
    const StoredFolder* stored = FindStored(folder, length, PathHash(folder, length));
    return stored != nullptr && stored->listed;
}

// An entry, even a link that leads nowhere: the open then says what it is.
bool EntryExists(void*, const char* path) { return HostEntryExists(path); }

bool IsFolder(void*, const char* path) { return HostIsFolder(path); }

// The folder as the host reached it, every link and ".." on the way resolved.
bool PhysicalFolder(void*, const char* folder, char* out, std::size_t capacity) {
    return HostPhysicalFolder(folder, out, capacity);
}

const HostFolderSource kHostSource{nullptr, ListHostFolder, EntryExists, IsFolder,
                                   PhysicalFolder, RememberHostEntry, HostFolderAtHand};

}  // namespace

const HostFolderSource& HostFolders() { return kHostSource; }

void ClearFolderStore() {
    // An entry is remembered only in a folder the store was asked for (and
    // could not list): with none asked for since the last clear, as at the
    // start of a process, there is none to forget, and no page of them is
    // touched. The counts' page is written before it is read (a page read
    // first, then written, is faulted in twice).
    store.arena_used = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);  // the write stays first
    if (store.folder_count > 0) ForgetRememberedEntries();
    ForgetListings();
}

namespace {

void ForgetListings() {
    store.folder_count = 0;
    store.arena_used = 0;
}

}  // namespace

std::uint64_t HostFolderReads() { return store.reads; }

namespace {

inline constexpr std::size_t kMaxWords = 1024;          // arguments a tail holds
inline constexpr std::size_t kWordBytes = 32768 + kMaxWords;  // the tail's characters, and a NUL each

// The real run's start: the working directory, and the room the DOS forms
// of the command line and of the working directory are built in.
struct HostStartState {
    WorkingDirectory working_state = WorkingDirectory::Named;
    bool working_directory_found = false;             // by SetUpHostDrive, for SetHostCommandTail to take
    char working_directory[kHostPathCapacity] = {};   // as found at start-up, NUL-terminated
    const char* words[kMaxWords] = {};                // the command line's words in DOS form,
    char word_chars[kWordBytes] = {};                 // their characters, a NUL behind each
    PathText form;                                    // the word whose DOS form is being made
    char as_argument[kHostPathCapacity + 2] = {};     // a folder written as an argument
};

constinit HostStartState host_start;  // written only here

char* WorkingDirectoryText() { return host_start.working_directory; }

void FindWorkingDirectory() {
    host_start.working_state = HostWorkingDirectory(WorkingDirectoryText(), kHostPathCapacity);
}

// A host folder path in DOS form without drive or leading backslash: each
// component that can be found by its short name, the rest as the host names
// them (a folder on the way that cannot be listed, or one that is gone).
// Built in place in directory, without copies of whole paths on the stack.
void DosFormOfFolder(const char* folder, PathText& directory) {
    if (DosWorkingDirectory(folder, HostFolders(), directory)) return;
    // "//" in front: a host path whatever follows (a lone "/x" would be
    // option letters); "/" behind: a folder, not a name to complete.
    host_start.as_argument[0] = '/';
    std::strncpy(host_start.as_argument + 1, folder, kHostPathCapacity - 1);
    host_start.as_argument[kHostPathCapacity] = '\0';
    std::strcat(host_start.as_argument, "/");
    DosFormOfArgument(host_start.as_argument, "/", HostFolders(), directory);
    // Without the "C:\" in front, and without the trailing backslash.
    const std::size_t drop = directory.length < 3 ? directory.length : 3;
    std::memmove(directory.chars, directory.chars + drop, directory.length - drop);
    directory.length = static_cast<std::uint16_t>(directory.length - drop);
    if (directory.length > 0 && directory.chars[directory.length - 1] == '\\') --directory.length;
}

// A path too long to name, as much of it as is known, each "/" a "\": a
// text that fills the whole PathText, so that nothing completed against it
// can be taken for a path the host could open.
void TooLongDirectory(const char* known, PathText& directory) {
    directory.length = 0;
    for (const char* at = known; *at != '\0' && directory.length < directory.capacity; ++at) {
        if (*at == '/') {
            if (directory.length > 0 || at != known) AppendChar(directory, '\\');
            continue;
        }
        AppendChar(directory, static_cast<std::uint8_t>(*at));
    }
    if (directory.length > 0 && directory.chars[0] == '\\') {
        std::memmove(directory.chars, directory.chars + 1, directory.length - 1u);
        --directory.length;
    }
    while (directory.length < directory.capacity) AppendChar(directory, '.');
}

}  // namespace

// The current directory of the root's drive (C: on POSIX) is the DOS form of
// the working directory. One
// that has been removed keeps the text it had, marked gone: DOS answers the
// current directory from its own record without looking at the disk, so the
// program completes a name against it and the open then reports the path it
// cannot find (3) with the path in full. Only when no text can be found for
// it at all does CurrentDirectory refuse (a removed folder is never the root,
// so an empty text marked gone says so). One too long for a host path is
// answered as much as is known of it, filled out to more than a path may
// hold with dots, so that every path completed against it is reported
// (3) and none is looked for elsewhere.
void SetUpHostDrive() {
    ConnectDisk(HostDisk());
    ClearDrives();  // and the folders an earlier run read
    FindWorkingDirectory();
    host_start.working_directory_found = true;  // for the command tail that follows
    const std::uint8_t root = HostRootDrive();
    // The directory is built where the drive keeps it.
    if (PathText* const directory = AddDriveToFill(root, "/")) {
        if (host_start.working_state == WorkingDirectory::TooLong) {
            TooLongDirectory(WorkingDirectoryText(), *directory);
        } else if (host_start.working_state != WorkingDirectory::Unknown) {
            DosFormOfFolder(WorkingDirectoryText(), *directory);
        }
    }
    SetCurrentDrive(root);
    if (host_start.working_state == WorkingDirectory::Gone || host_start.working_state == WorkingDirectory::Unknown) {
        MarkDirectoryGone(root);
    }
    AddOtherHostDrives();
}

namespace {

// A word after "--" that begins as an option does is a path all the same:
// "-x" is "./-x" and "/x" is "//x", which no option group can be, made on
// the stack of a call of its own (rare: the common word needs no copy).
[[gnu::noinline]] void DosFormOfNameAfterDashes(const char* word, const char* relative_to, PathText& form) {
    char as_path[kHostPathCapacity + 2];
    as_path[0] = word[0] == '/' ? '/' : '.';
    as_path[1] = '/';
    std::strncpy(as_path + 2, word, kHostPathCapacity - 1);
    as_path[kHostPathCapacity + 1] = '\0';
    DosFormOfArgument(as_path, relative_to, HostFolders(), form);
}

// One word of the command line in DOS form.
void DosFormOfWord(const char* word, const char* relative_to, std::uint8_t root, PathText& form,
                   bool after_dashes = false) {
    if (after_dashes && (word[0] == '-' || word[0] == '/')) {
        DosFormOfNameAfterDashes(word, relative_to, form);
        if (word[0] == '/' && form.length >= 1 && form.chars[0] == 'C') form.chars[0] = root;
        return;
    }
    if (HostOtherDriveArgument(word, form)) return;
    DosFormOfArgument(word, relative_to, HostFolders(), form);
    // An absolute form is on the drive of the tree's root; a word that
    // named a drive of its own is not (it kept its letter).
    const bool typed_drive = word[0] != '\0' && word[1] == ':';
    if (!typed_drive && form.length >= 3 && form.chars[0] == 'C' && form.chars[1] == ':' && form.chars[2] == '\\') {
        form.chars[0] = root;
    }
}

}  // namespace

void SetHostCommandTail(int argc, const char* const* argv) {
    if (!host_start.working_directory_found) FindWorkingDirectory();
    host_start.working_directory_found = false;  // the next run asks the host again
    // With a working directory that cannot be named, a relative name is not
    // looked up anywhere: it goes as typed, and its completion is reported.
    const char* relative_to = host_start.working_state == WorkingDirectory::TooLong ? nullptr : WorkingDirectoryText();
    const std::uint8_t root = HostRootDrive();
    const std::size_t word_count = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
    std::size_t used = 0;
    int count = 0;
    bool all_words = word_count <= kMaxWords;
    bool after_dashes = false;  // a "--" has ended the options: every word is a name
    for (int i = 1; i < argc && count < static_cast<int>(kMaxWords); ++i) {
        PathText& form = host_start.form;
        DosFormOfWord(argv[i], relative_to, root, form, after_dashes);
        if (std::strcmp(argv[i], "--") == 0) after_dashes = true;
        if (used + form.length + 1 > kWordBytes) {
            all_words = false;
            break;
        }
        char* const chars = host_start.word_chars + used;
        std::memcpy(chars, form.chars, form.length);
        chars[form.length] = '\0';
        host_start.words[count++] = chars;
        used += form.length + 1;
    }
    SetHostArguments(host_start.words, count, all_words);
}

// ---- The disk: regular files opened, read and closed ----------------------

namespace {

// One host read, counted.
long ReadOpenFile(int fd, void* into, std::size_t count, std::uint16_t& status) {
    ++store.disk_reads;
    return HostReadFile(fd, into, count, status);
}

const DosDisk kHostDisk{&kHostSource, HostCheckRegularFile, HostOpenRegularFile, ReadOpenFile, HostCloseFile,
                        ClearFolderStore};

}  // namespace

const DosDisk& HostDisk() { return kHostDisk; }

std::uint64_t HostReadCalls() { return store.disk_reads; }
