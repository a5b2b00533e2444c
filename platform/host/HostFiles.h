// The host's files behind the emulated DOS: its folders, each read once per
// run and given short names, the regular files DOS opens and reads (the
// disk DOS is connected to), host errors as DOS statuses, and drive C: and
// the command line of a real run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos/Dos.h"
#include "platform/dos/DosPaths.h"
#include "platform/dos/ShortNames.h"

// The host's own folders. Each folder is read once per run: its names and
// short names are kept (in static memory) until the drives are set up
// again, which empties the store (ClearDrives). A folder that does not fit
// in what the store has left empties it and is read again.
const HostFolderSource& HostFolders();
void ClearFolderStore();
// The host folders read (each a whole listing) since the process began;
// for tests and benchmarks of the store.
std::uint64_t HostFolderReads();

// The DOS status for the errno of a failed host open (or stat) of a path
// that resolved. missing_folder: a folder on the path does not exist.
std::uint16_t DosStatusOfOpenError(int host_errno, bool missing_folder);

// The DOS status for the errno of a failed host read of an open file.
std::uint16_t DosStatusOfReadError(int host_errno);

// The host's disk for ConnectDisk: a resolved path opened when it is a
// regular file (never a folder, a FIFO or a device, so nothing blocks),
// read with an interrupted call made again, closed.
const DosDisk& HostDisk();

// The host read() calls the disk has made since the process began; for
// tests and benchmarks of the read-ahead.
std::uint64_t HostReadCalls();

// ---- The host's drive and command line (the real run's start-up) ----------
// The host's disk connected (ConnectDisk), and the drive of the tree's root
// (HostRootDrive: C: on POSIX, the host's root and the only drive) the
// current one; its current directory is the working directory in DOS form,
// each component by its shown name (ShownNameOf). A working directory that
// no longer exists keeps the text it last had, marked gone. The host's other
// drives follow (AddOtherHostDrives).
void SetUpHostDrive();

// The command tail from the host's argv words (argv[1] to argv[argc - 1]),
// each in its DOS form (DosFormOfArgument against the working directory)
// and each one argument: the working directory SetUpHostDrive found just
// before, else the one the host has now. With a working directory too long
// to name, a relative word is passed as typed. all_words false: the host
// had more words, or longer ones, than it could hand over, and the tail is
// not whole.
void SetHostCommandTail(int argc, const char* const* argv, bool all_words = true);
