// The explorer-style open-file dialog that lets the user pick several existing files.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app/file_selection.h"

enum class OpenFilesResult { Chosen, Cancelled, TooMany, NoMemory };

// paths: full paths in the order the dialog returns them (only for Chosen). okLabel: the text of
// the dialog's OK button when it does something other than opening (null: the system's own).
OpenFilesResult AskOpenFiles(HWND owner, const std::string& filterBars, const std::string& title,
                             std::vector<std::string>& paths,
                             std::size_t bufferChars = kFileNameBufferChars, const char* okLabel = nullptr);

// One existing file; initialName is the name the dialog starts with. false: cancelled.
bool AskOpenFile(HWND owner, const std::string& filterBars, const std::string& title,
                 const std::string& initialName, std::string& path);
