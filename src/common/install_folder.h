// The installation folder as Setup records it and Brisolt reads it back: one normal form and one
// test of it, shared by both, so that what was installed is what is removed.
#pragma once

#include <string>
#include <vector>

// An absolute folder taken apart: its root ("D:" or "\\server\share") and the steps below it.
struct FolderParts {
    std::string root;
    std::vector<std::string> steps;
};

// The folder in the form the record holds: blanks around the text gone, "/" read as "\",
// repeated backslashes made one (but the two of a network share), blanks and dots at the end
// of a step dropped (as the file system drops them), no trailing backslash. "C:\" gives "C:".
// "." and ".." steps stay as they are (they are resolved before, or refused).
std::string NormalisedFolder(const std::string& folder);

// Splits a folder (a trailing backslash allowed) into root and steps. False unless it is
// absolute, every step is a plain name (no control characters, wildcards, quotes, "/", ":",
// "." or ".." steps, no blank or dot at a step's end) and the root is a drive letter or a share.
bool SplitFolder(const std::string& folder, FolderParts& parts);

// Whether the folder is a drive root or a share's root (no steps below the root).
bool IsRootFolder(const std::string& folder);

// The steps of a path between its backslashes ("a\\b" has an empty one).
std::vector<std::string> PathSteps(const std::string& path);
// Whether each step is a plain name, as SplitFolder wants them (and registry keys too).
bool PlainSteps(const std::vector<std::string>& steps);

// Whether two paths name the same place: steps compared without regard to letter case
// (Windows ANSI letters), backslashes at the end ignored.
bool SamePath(const std::string& a, const std::string& b);
