// DOS paths on the host: the table of drives (a letter, the host folder that
// is its root, its current directory) and the resolution of a DOS path,
// component by component and without regard to case, to a host path. Pure:
// the host's folders come through a seam (HostFolderSource).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos/HostPath.h"
#include "platform/dos/ShortNames.h"
#include "platform/dos/ShortText.h"

inline constexpr std::size_t kMaxDrives = 26;  // A: to Z:

struct DosDrive {
    std::uint8_t letter = 0;         // 'A' to 'Z'; 0 for a free slot
    bool directory_gone = false;     // the current directory no longer exists
    char root[kHostPathCapacity] = {};  // the host folder that is its root, NUL-terminated
    PathText directory;              // the current directory (DOS form: no drive, no leading backslash)
};

// Sets the drive's root (a host folder of fewer than kHostPathCapacity
// bytes) and makes its current directory empty, the root.
void SetDriveRoot(DosDrive& drive, const char* host_root);
// The root, NUL-terminated, and the current directory (DOS form: no drive,
// no leading backslash) of a drive whose root is set.
const char* DriveRoot(const DosDrive& drive);
PathText& DriveDirectory(DosDrive& drive);
const PathText& DriveDirectory(const DosDrive& drive);

struct DriveTable {
    std::uint8_t current = 0;     // the current drive's letter ('C' once the drives are set up)
    DosDrive drives[kMaxDrives];  // the drives that exist
};

// The drive with this letter (either case), or nullptr.
const DosDrive* FindDrive(const DriveTable& drives, std::uint8_t letter);

// Resolves a DOS path ("C:\DATA\CUSTOMER.DBF", "D:CUST.DBF", "\CUST.DBF",
// "CUST.DBF") on the host. Without a drive the current drive is meant;
// without a leading backslash the path starts at the drive's current
// directory (refused with 3 when that directory is gone). Each component is
// looked up in the listing of the host folder reached so far, its entries
// given their short names: the entry whose host name it is exactly, else
// the one whose short name it is, else the one whose host name it is
// without regard to case (FindDosComponent). "." stays, ".." goes up
// (never above the drive's root). Returns 0 with the host path; 3 for a
// drive that does not exist, a folder on the way that is missing, or a
// path too long for the host (more than 4095 bytes, or more than 2048
// folders deep); 2 for a missing last component; with an empty host path.
// A network path ("\\SERVER\SHARE\DATA\T.DBF") has no drive: its root
// is the host folder of its share (HostFolderSource's network_root), 3 where
// the host has none, 5 where the host keeps its devices under that name.
// A folder that cannot be listed (no read permission, or too big to be held
// whole: then the entry that those of its entries the component may name
// tell) takes the component as written, or in lower case when
// the source can tell that only that exists; the host's open then decides.
std::uint16_t ResolveDosPath(const PathText& dos_path, const DriveTable& drives,
                             const HostFolderSource& source, HostPath& host_path);

// Entries the command line named as the host has them, in folders that
// cannot be listed: the only way to reach a name in mixed case there. A
// source's remember (HostFolderSource) may keep them here; the resolution
// takes them without regard to case. Forgotten with the folders a run read.
void RememberHostEntry(void* context, const char* host_path);
void ForgetRememberedEntries();
