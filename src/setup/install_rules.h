// The installer's small rules that need no window: names, the chosen folder, space and pacing.
#pragma once

#include <cstdint>
#include <string>

constexpr uint64_t kInstallBytesNeeded = 280000;

// The name a file in use is written under until the next start of Windows: its last character
// replaced by "~" ("Corvane.exe" -> "Corvane.ex~").
std::string TildeName(const std::string& fileName);

// The destination for a folder picked in the browser: the folder, a backslash, the product's
// name and a backslash ("D:\Apps" -> "D:\Apps\Corvane\"). An empty pick stays empty.
std::string BrowsedDestination(const std::string& picked);

// The root whose free space is tested, with its backslash: "D:\" for a folder on drive D:,
// "\\server\share\" for one on a network share; "" for a folder that is neither.
std::string DriveRootOf(const std::string& folder);

// Whether Setup can install into the (normalised) folder and record it so that the uninstaller
// finds every file again: an absolute folder of plain names whose recorded file paths fit.
bool UsableDestination(const std::string& folder);

// Only more free space than needed will do.
inline bool EnoughSpace(uint64_t freeBytes, uint64_t needed) { return freeBytes > needed; }

// How many of n steps the progress bar can still move from position without passing 100.
int AdvanceSteps(int position, int n);
