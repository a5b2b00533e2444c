// The program's host tree on Windows: the current drive's root is the
// tree's "/", so that the folder store, the DOS path resolution and the
// command line's host names, written for one tree of "/"-separated UTF-8
// paths, work on Windows unchanged. "/work/x" is "C:\work\x" while C: is
// the current drive; "D:/x" is "D:\x"; a network share's folders begin
// with "//": "//server/share/x" is "\\server\share\x". Pure: no Windows
// calls.
#pragma once

#include <cstddef>

// A letter that may name a drive: A to Z in either case.
constexpr bool IsDriveLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// The Windows path of a tree path on the drive ('A' to 'Z'): "\" between
// components, "C:\" for the root. A path that begins with a drive of its own
// ("D:\x", "D:/x", as a test or a caller names a folder) keeps it, "/" made
// "\"; one on a network share ("//server/share/x") is "\\server\share\x".
// False when it does not fit out (capacity bytes, NUL included).
bool WindowsPathOf(const char* tree_path, char drive, char* out, std::size_t capacity);

// The tree path of a full Windows path on the drive ("C:\work\x" or
// "c:/work/x"; a "\\?\" in front is passed over): "/work/x", "/" for the
// root, runs of separators as one. False for a path on another drive, a
// network path, one that is not full, or one that does not fit.
bool TreePathOf(const char* windows_path, char drive, char* out, std::size_t capacity);

// A command-line argument that is a Windows path: it has a "\" in it, or
// begins with a drive ("C:"). Such an argument is made full and given in
// tree form before the program sees it.
bool IsWindowsPathArgument(const char* argument);

// A network path, "\\server\share..." or "//server/share..." (either
// separator anywhere): the length of its root, the server and the share
// ("\\server\share"); 0 for any other path, among them the long form
// "\\?\...", the device space "\\.\..." and a server without a share.
std::size_t NetworkRootLength(const char* path);
