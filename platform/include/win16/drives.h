// DOS drives: each drive letter maps to a host folder. Every DOS path the
// session uses goes through here, and none can leave its drive's folder.
#pragma once

#include <string>

#include "types.h"

namespace win16::dos {

// Maps drive letter ('A'..'Z') to a host folder; an empty folder removes it.
void MapDrive(char letter, const std::string& hostFolder);
std::string DriveFolder(char letter);  // empty when not mapped
bool DriveExists(char letter);
// A drive of a fixed size (a diskette's folder): the free-space call
// reports this total and what its files leave of it. 0 (and every new
// mapping) goes back to the host's figures.
void SetDriveCapacity(char letter, DWORD bytes);
DWORD DriveCapacity(char letter);

// Current drive and per-drive current directory ("\\" or "\\DIR\\SUB").
char CurrentDrive();
bool SetCurrentDrive(char letter);
std::string CurrentDirectory(char letter);
bool SetCurrentDirectory(const std::string& dosPath);

// The full DOS form of a path: drive letter and root, upper case, "." and
// ".." resolved, separators as backslashes. False when the path is bad:
// no such drive, a ".." above the root, or a component that is no DOS name.
bool FullPath(const std::string& dosPath, std::string* full);

// The host path of a DOS path. Components are matched case-insensitively
// against what exists; a last component that does not exist keeps the
// case of the DOS name (upper case). False for a bad path.
bool HostPath(const std::string& dosPath, std::string* host);

// The DOS path of a host path inside a mapped drive, or false.
bool DosPathOfHost(const std::string& hostPath, std::string* dosPath);

// Resets the map and current directories (session end).
void ResetDrives();

}  // namespace win16::dos
