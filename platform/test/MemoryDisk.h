// The memory disk: folders and files held in memory for the test machine,
// as a disk our DOS reads (DosDisk) with its folders (HostFolderSource), so
// that a test of the listing or the driver sets up its tables without the
// host's file system: any folders and files, a file the host would refuse,
// a file whose reads fail part way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/Dos.h"

// Empties the disk: only the root folder "/" is left.
void ClearMemoryDisk();

// A folder at an absolute path ("/DATA/OLD"), its parents with it.
void PutMemoryFolder(const std::string& path);
// A file, its folders with it; an existing one is replaced.
void PutMemoryFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
// The file is there, but the host refuses it with the DOS status (5: access
// denied, as a file the user may not read).
void RefuseMemoryFile(const std::string& path, std::uint16_t status);
// Reads of the file fail with the DOS status (100: the disk failed) once
// they reach the byte at offset.
void FailMemoryReads(const std::string& path, std::size_t offset, std::uint16_t status);

// The disk, for ConnectDisk (the test machine connects it when its setup
// asks for the memory disk).
const DosDisk& MemoryDisk();
