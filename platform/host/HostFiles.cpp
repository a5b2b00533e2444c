// The host's files behind the emulated DOS: its folders read once per run,
// the disk of regular files, host errors as DOS statuses, drive C: and the
// command line.
#include "platform/host/HostFiles.h"

#include <cstring>
#include <new>

#include "platform/dos/CodePage.h"
#include "platform/dos/Dos.h"
#include "platform/host/HostFileSystem.h"

namespace {

// ---- The host's folders, each read once per run ---------------------------
// The store keeps every folder read in a run, whole: its path, its names,
// their short names (worked out once, for the whole folder, when first
// asked for) and the folders that could not be read. One arena holds the
// folders: from its front, each folder's record, its path and the pointers
// to its names; from its back, the names' characters. It is emptied by
// setting its counts back, so that the few small folders of a run lie
// together on a page or two at each end, and their short names (at the
// entries' places in short_names) and the room they are worked out in are
// touched only when they are. When a folder does not fit in what is left,
// the store is emptied and the folder read again; one that does not fit an
// empty store either is not listed whole, and is read again for the few
// entries a name looked up may name (ListNamedInHostFolder): those it is
// but for case, and for an alias those whose aliases begin as it does.
inline constexpr std::size_t kStoreEntries = 1 << 17;
inline constexpr std::size_t kStoreBytes = 8 << 20;  // paths and names, each name with the file system's 8.3 name
inline constexpr std::size_t kStoreFolders = 1024;
static_assert(kStoreEntries <= kMostFolderEntries);

struct StoredFolder {
    std::uint32_t path_length = 0;  // its path follows the record
    std::uint32_t first = 0;        // its first entry, counted over the store
    std::uint32_t count = 0;
    std::uint32_t names_at = 0;     // its name pointers, in the arena; the next record follows them
    bool listed = false;            // false: the folder could not be listed
    bool short_names_given = false; // its short names are worked out
    bool kept_short_names = false;  // the file system keeps 8.3 names for some of its entries
    bool too_big = false;           // not listed: more than the store holds
    LastLookup last;                // the last component looked up in it
};

constexpr std::size_t AlignedUp(std::size_t at) {
    return (at + alignof(StoredFolder) - 1) / alignof(StoredFolder) * alignof(StoredFolder);
}
// Room for the most folders, entries and bytes the store keeps: the two
// ends never meet.
inline constexpr std::size_t kArenaBytes =
    AlignedUp(kStoreFolders * AlignedUp(sizeof(StoredFolder) + alignof(StoredFolder)) + kStoreBytes +
              kStoreEntries * sizeof(const char*));
static_assert(alignof(const char*) <= alignof(StoredFolder));

struct FolderStore {
    std::size_t folder_count = 0;
    std::size_t entry_count = 0;    // of entries in use
    std::size_t used = 0;           // bytes of paths and names in use
    std::size_t front = 0;          // the arena's bytes in use from its front
    std::size_t back = 0;           // the arena's bytes in use from its back: the names
    std::uint64_t reads = 0;        // folders read from the host, since the process began
    std::uint64_t disk_reads = 0;   // the disk's host reads, since the process began
    alignas(StoredFolder) char arena[kArenaBytes] = {};  // records, paths, name pointers; names at the back
    ShortName short_names[kStoreEntries];
    std::uint64_t order[OrderWordsFor(kStoreEntries)] = {};  // FolderShortNames' work space
    std::uint32_t slots[HashSlotsFor(kStoreEntries)] = {};
};

constinit FolderStore store;  // written only here

void ForgetListings() {
    store.folder_count = 0;
    store.entry_count = 0;
    store.used = 0;
    store.front = 0;
    store.back = 0;
}

StoredFolder& RecordAt(std::size_t at) { return *std::launder(reinterpret_cast<StoredFolder*>(store.arena + at)); }

const char* PathOf(const StoredFolder& stored) { return reinterpret_cast<const char*>(&stored + 1); }

const char* const* NamesOf(const StoredFolder& stored) {
    return std::launder(reinterpret_cast<const char* const*>(store.arena + stored.names_at));
}

// A folder being read into the store: all its names, or only those a
// component may name (MayBeNamedBy).
struct FolderReading {
    std::size_t kept_short = 0;  // entries the file system gave an 8.3 name
    bool full = false;           // the store had no room left for them all
    const std::uint8_t* component = nullptr;  // when given: the names kept are those it may name
    std::size_t length = 0;
    std::size_t folder_count = 0;             // of the whole folder
};

// The name and its 8.3 name at the arena's back, a pointer to them at its front.
bool TakeName(void* context, const char* name, const char* short_name) {
    FolderReading& reading = *static_cast<FolderReading*>(context);
    if (reading.component != nullptr && !MayBeNamedBy(name, reading.component, reading.length, reading.folder_count)) {
        return true;
    }
    const std::size_t name_size = std::strlen(name) + 1;
    const std::size_t short_size = short_name[0] == '\0' ? 1 : std::strlen(short_name) + 1;
    if (store.entry_count == kStoreEntries || store.used + name_size + short_size > kStoreBytes) {
        reading.full = true;
        return false;
    }
    store.back += name_size + short_size;
    char* at = store.arena + kArenaBytes - store.back;
    std::memcpy(at, name, name_size);
    if (short_size == 1) {
        at[name_size] = '\0';  // the file system keeps none, as a POSIX one never does
    } else {
        std::memcpy(at + name_size, short_name, short_size);
    }
    ::new (store.arena + store.front) const char*(at);
    store.front += sizeof(const char*);
    ++store.entry_count;
    store.used += name_size + short_size;
    if (short_size > 1) ++reading.kept_short;
    return true;
}

// Gives up the names taken since the arena's ends and the entry count were these.
void GiveUpNames(std::size_t front, std::size_t back, std::size_t entry_count) {
    store.used -= store.back - back;
    store.front = front;
    store.back = back;
    store.entry_count = entry_count;
}

// The 8.3 name the file system keeps for a stored entry, behind its name.
const char* KeptShortName(const char* name) { return name + std::strlen(name) + 1; }

// The file system's own 8.3 names, where it keeps one for every entry whose
// name is not an 8.3 name already: those are then the entries' short names
// (a DOS program there sees them so). Where it keeps none, or only some,
// the folder keeps the aliases given here, so that no two entries can
// share a short name.
void TakeKeptShortNames(const char* const* names, std::size_t count, ShortName* short_names) {
    for (std::size_t i = 0; i < count; ++i) {
        const char* kept = KeptShortName(names[i]);
        ShortName checked;
        if (kept[0] == '\0' ? !IsDosName(names[i]) : !DosNameOf(kept, checked)) return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const char* kept = KeptShortName(names[i]);
        if (kept[0] != '\0') DosNameOf(kept, short_names[i]);
    }
}

enum class ReadOutcome { Listed, NotListable, StoreFull };

// Reads the folder's names into the store behind what it holds (their
// short names are worked out when first asked for). StoreFull: they did
// not fit what is left.
ReadOutcome ReadFolder(const char* folder, StoredFolder& entry) {
    entry.first = static_cast<std::uint32_t>(store.entry_count);
    const std::size_t back = store.back;
    FolderReading reading;
    const FolderRead read = HostReadFolder(folder, TakeName, &reading);
    if (read == FolderRead::NotOpened) return ReadOutcome::NotListable;
    ++store.reads;
    if (read != FolderRead::Whole) {
        GiveUpNames(entry.names_at, back, entry.first);  // what was read of it is given up
        return reading.full ? ReadOutcome::StoreFull : ReadOutcome::NotListable;
    }
    entry.count = static_cast<std::uint32_t>(store.entry_count - entry.first);
    entry.kept_short_names = reading.kept_short > 0;
    return ReadOutcome::Listed;
}

// A stored folder's short names, worked out the first time they are asked for.
const ShortName* WorkOutShortNames(void* context) {
    StoredFolder& stored = *static_cast<StoredFolder*>(context);
    const char* const* names = NamesOf(stored);
    ShortName* short_names = store.short_names + stored.first;
    if (!stored.short_names_given) {
        FolderShortNames(names, stored.count, short_names, ShortNameScratch{store.order, store.slots});
        if (stored.kept_short_names) TakeKeptShortNames(names, stored.count, short_names);
        stored.short_names_given = true;
    }
    return short_names;
}

StoredFolder* FindStored(const char* folder, std::size_t length) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < store.folder_count; ++i) {
        StoredFolder& stored = RecordAt(at);
        if (stored.path_length == length && std::memcmp(PathOf(stored), folder, length) == 0) return &stored;
        at = stored.names_at + stored.count * sizeof(const char*);
    }
    return nullptr;
}

// Keeps the folder's record and its path at the arena's front, behind
// those it holds: its name pointers follow the path.
StoredFolder& NewStoredFolder(const char* folder, std::size_t length) {
    if (store.folder_count == kStoreFolders || store.used + length > kStoreBytes) ForgetListings();
    const std::size_t at = store.front;
    StoredFolder& stored = *::new (store.arena + at) StoredFolder{};
    ++store.folder_count;
    stored.path_length = static_cast<std::uint32_t>(length);
    std::memcpy(store.arena + at + sizeof(StoredFolder), folder, length);
    store.used += length;
    store.front = AlignedUp(at + sizeof(StoredFolder) + length);
    stored.names_at = static_cast<std::uint32_t>(store.front);
    return stored;
}

// The folder's listing: from the store, else read from the host and kept.
bool ListHostFolder(void*, const char* folder, FolderListing& listing) {
    const std::size_t length = std::strlen(folder);
    StoredFolder* stored = FindStored(folder, length);
    if (stored == nullptr) {
        stored = &NewStoredFolder(folder, length);
        ReadOutcome outcome = ReadFolder(folder, *stored);
        if (outcome == ReadOutcome::StoreFull && store.folder_count > 1) {
            ForgetListings();  // every listing handed out before is given up
            stored = &NewStoredFolder(folder, length);
            outcome = ReadFolder(folder, *stored);
        }
        // Kept either way: a folder that cannot be listed is not tried again.
        stored->listed = outcome == ReadOutcome::Listed;
        stored->too_big = outcome == ReadOutcome::StoreFull;
    }
    if (!stored->listed) return false;
    // Short names the file system keeps are not FolderShortNames' own: they
    // go with the names (FolderListing).
    if (stored->kept_short_names) WorkOutShortNames(stored);
    listing.names = NamesOf(*stored);
    listing.short_names = stored->short_names_given ? store.short_names + stored->first : nullptr;
    listing.count = stored->count;
    listing.work_out = WorkOutShortNames;
    listing.context = stored;
    listing.last = &stored->last;
    return true;
}

bool CountName(void* context, const char*, const char*) {
    ++*static_cast<std::size_t*>(context);
    return true;
}

// A folder too big to be listed whole, read again to count its entries,
// and again for those the component may name: they go behind what the
// store holds, not kept.
bool ListNamedInHostFolder(void*, const char* folder, const std::uint8_t* component, std::size_t length,
                           FolderListing& listing) {
    const StoredFolder* stored = FindStored(folder, std::strlen(folder));
    if (stored == nullptr || !stored->too_big) return false;
    FolderReading reading;
    if (HostReadFolder(folder, CountName, &reading.folder_count) != FolderRead::Whole) return false;
    ++store.reads;
    reading.component = component;
    reading.length = length;
    const std::size_t first = store.entry_count;
    const std::size_t front = store.front;
    const std::size_t back = store.back;
    const FolderRead read = HostReadFolder(folder, TakeName, &reading);
    const std::size_t count = store.entry_count - first;
    GiveUpNames(front, back, first);  // they stay where they are until the next call
    if (read == FolderRead::NotOpened) return false;
    ++store.reads;
    if (read != FolderRead::Whole || count == 0) return false;
    const char* const* names = std::launder(reinterpret_cast<const char* const*>(store.arena + front));
    ShortName* short_names = store.short_names + first;
    FolderShortNames(names, count, short_names, ShortNameScratch{store.order, store.slots});
    if (reading.kept_short > 0) TakeKeptShortNames(names, count, short_names);
    listing = FolderListing{names, short_names, count};
    return true;
}

// Whether the folder's listing is in the store: its names answer for an
// exact name then, without a look at the host.
bool HostFolderAtHand(void*, const char* folder) {
    const StoredFolder* stored = FindStored(folder, std::strlen(folder));
    return stored != nullptr && stored->listed;
}

// An entry, even a link that leads nowhere: the open then says what it is.
bool EntryExists(void*, const char* path) { return HostEntryExists(path); }

bool IsFolder(void*, const char* path) { return HostIsFolder(path); }

// The folder as the host reached it, every link and ".." on the way resolved.
bool PhysicalFolder(void*, const char* folder, char* out, std::size_t capacity) {
    return HostPhysicalFolder(folder, out, capacity);
}

std::uint16_t NetworkRoot(void*, const char* server_share, char* out, std::size_t capacity) {
    return HostNetworkRoot(server_share, out, capacity);
}

const HostFolderSource kHostSource{nullptr,        ListHostFolder,    EntryExists,      IsFolder,
                                   PhysicalFolder, RememberHostEntry, HostFolderAtHand, ListNamedInHostFolder,
                                   NetworkRoot};

}  // namespace

const HostFolderSource& HostFolders() { return kHostSource; }

void ClearFolderStore() {
    ForgetRememberedEntries();
    ForgetListings();
}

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
    char words[kWordBytes] = {};                      // the command line's words in DOS form, a NUL behind each
    PathText form;                                    // the word whose DOS form is being made
    char as_argument[kHostPathCapacity + 2] = {};     // a folder written as an argument
};

constinit HostStartState host_start;  // written only here

char* WorkingDirectoryText() { return host_start.working_directory; }

void FindWorkingDirectory() {
    host_start.working_state = HostWorkingDirectory(WorkingDirectoryText(), kHostPathCapacity);
}

// A host folder path in DOS form without drive or leading backslash: each
// component that can be found by its shown name, the rest as the host names
// them (a folder on the way that cannot be listed, or one that is gone).
// Built in place in directory, without copies of whole paths on the stack.
void DosFormOfFolder(const char* folder, PathText& directory) {
    if (DosWorkingDirectory(folder, HostFolders(), directory)) return;
    // "//" in front: a host path whatever follows (a lone "/x" would be
    // option letters); "/" behind: a folder, not a name to complete.
    const std::size_t whole = std::strlen(folder);
    const std::size_t length = whole < kHostPathCapacity - 1 ? whole : kHostPathCapacity - 1;
    host_start.as_argument[0] = '/';
    std::memcpy(host_start.as_argument + 1, folder, length);
    host_start.as_argument[1 + length] = '/';
    host_start.as_argument[2 + length] = '\0';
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
    if (HostOtherDriveArgument(word, form)) return;  // another drive's, or a network share's
    if (after_dashes && (word[0] == '-' || word[0] == '/')) {
        DosFormOfNameAfterDashes(word, relative_to, form);
        if (word[0] == '/' && form.length >= 1 && form.chars[0] == 'C') form.chars[0] = root;
        return;
    }
    DosFormOfArgument(word, relative_to, HostFolders(), form);
    // An absolute form is on the drive of the tree's root; a word that
    // named a drive of its own is not (it kept its letter).
    const bool typed_drive = word[0] != '\0' && word[1] == ':';
    if (!typed_drive && form.length >= 3 && form.chars[0] == 'C' && form.chars[1] == ':' && form.chars[2] == '\\') {
        form.chars[0] = root;
    }
}

}  // namespace

void SetHostCommandTail(int argc, const char* const* argv, bool host_words_whole) {
    if (!host_start.working_directory_found) FindWorkingDirectory();
    host_start.working_directory_found = false;  // the next run asks the host again
    // With a working directory that cannot be named, a relative name is not
    // looked up anywhere: it goes as typed, and its completion is reported.
    const char* relative_to = host_start.working_state == WorkingDirectory::TooLong ? nullptr : WorkingDirectoryText();
    const std::uint8_t root = HostRootDrive();
    const std::size_t word_count = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
    std::size_t used = 0;
    int count = 0;
    bool all_words = host_words_whole && word_count <= kMaxWords;
    bool after_dashes = false;  // a "--" has ended the options: every word is a name
    for (int i = 1; i < argc && count < static_cast<int>(kMaxWords); ++i) {
        PathText& form = host_start.form;
        DosFormOfWord(argv[i], relative_to, root, form, after_dashes);
        if (std::strcmp(argv[i], "--") == 0) after_dashes = true;
        if (used + form.length + 1 > kWordBytes) {
            all_words = false;
            break;
        }
        char* const chars = host_start.words + used;
        std::memcpy(chars, form.chars, form.length);
        chars[form.length] = '\0';
        ++count;
        used += form.length + 1;
    }
    SetHostArguments(host_start.words, used, all_words);
}

// ---- The disk: regular files opened, read and closed ----------------------

namespace {

// One host read, counted.
long ReadOpenFile(int fd, void* into, std::size_t count, std::uint16_t& status) {
    ++store.disk_reads;
    return HostReadFile(fd, into, count, status);
}

const DosDisk kHostDisk{&kHostSource,     HostCheckRegularFile, HostOpenRegularFile, ReadOpenFile, HostCloseFile,
                        ClearFolderStore, HostFileSize,         HostNamesDevice,     HostOwnPath};

}  // namespace

const DosDisk& HostDisk() { return kHostDisk; }

std::uint64_t HostReadCalls() { return store.disk_reads; }
