// Small operations on path texts.
#pragma once

#include <string>

// The folder with a backslash at its end (an empty folder becomes "\").
inline std::string WithTrailingBackslash(std::string folder) {
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder;
}
