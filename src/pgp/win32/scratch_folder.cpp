/*
 * Gives a run a temporary folder of its own, with an empty m_path meaning that there is none.
 * After Create, the files listed by Files must be deleted before Remove is called, because
 * RemoveDirectoryA refuses a folder that is not empty. A failed Remove keeps m_path, so it can be
 * tried again.
 */
#include "pgp/win32/scratch_folder.h"

#include <windows.h>

#include <cstdio>

#include "common/path_text.h"
#include "common/win32/short_path.h"

bool CScratchFolder::Create() {
    char temp[MAX_PATH + 1] = {};
    DWORD n = ::GetTempPathA(sizeof temp, temp);
    if (n == 0 || n > MAX_PATH) return false;
    // Shared by all objects of the process, so a second folder gets another number:
    // "corvane-1a2c-1", then "corvane-1a2c-2" in process 0x1a2c.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "corvane-%lx-%x", static_cast<unsigned long>(::GetCurrentProcessId()),
                      ++counter);
        std::string path = WithTrailingBackslash(temp) + name;
        // A folder that exists already is somebody else's: never use (or wipe) it.
        if (::CreateDirectoryA(path.c_str(), nullptr)) {
            ToShortPath(path);
            m_path = path;
            return true;
        }
        // Only a taken name is worth another try; a different number would not cure other errors.
        if (::GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

std::vector<std::string> CScratchFolder::Files() const {
    std::vector<std::string> files;
    if (m_path.empty()) return files;
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA((m_path + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return files;
    do {
        // Subfolders are skipped, and with them the "." and ".." entries.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(m_path + "\\" + found.cFileName);
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
    return files;
}

bool CScratchFolder::Remove() {
    if (m_path.empty()) return true;
    if (!::RemoveDirectoryA(m_path.c_str())) return false;
    m_path.clear();
    return true;
}
