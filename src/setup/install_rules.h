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

// The drive root whose free space is tested: the first three characters of the folder.
std::string DriveRootOf(const std::string& folder);

// Only more free space than needed will do.
inline bool EnoughSpace(uint64_t freeBytes, uint64_t needed) { return freeBytes > needed; }

// How many of n steps the progress bar can still move from position without passing 100.
int AdvanceSteps(int position, int n);
