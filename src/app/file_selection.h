// What the multi-select open-file dialog hands back, and the lists made from it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Characters of the name buffer: 70 paths of the standard length.
constexpr std::size_t kFileNameBufferChars = 70 * 260;

// "Desc|pattern|Desc|pattern||" into the dialog's form: the same pieces separated by NULs and
// ended by two NULs.
std::string FilterFromBars(const std::string& bars);

// The explorer-style selection: one full path, or a folder followed by names, each ended by a
// NUL and the list by a second NUL. Never reads past size, whatever the buffer holds.
std::vector<std::string> SplitSelectedFiles(const char* buffer, std::size_t size);

// The names typed into the dialog's file name box, as the dialog splits them: every piece in
// double quotes, or the whole text when it holds none.
std::vector<std::string> TypedFileNames(const std::string& text);

// Characters the dialog's answer for these names needs: the folder and its NUL, every name and its
// NUL, and the closing NUL. A selection that needs more than the buffer holds is too large, however
// a dialog deals with it.
std::size_t SelectionChars(const std::string& folder, const std::vector<std::string>& names);

// Every path followed by "|", the form the wipe worker takes.
std::string JoinWipeList(const std::vector<std::string>& paths);
