/*
 * Creates a uniquely named folder for engine runs and, when the object goes out of scope,
 * overwrites and deletes the files in it. An empty path_ marks a folder that could not be made, so
 * callers must test Ok() before building file names.
 */
#include "adapter/win32/scratch_home.h"

#include <windows.h>

#include <vector>

namespace {

void Overwrite(const std::string& file) {
    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER size{};
    GetFileSizeEx(h, &size);
    for (unsigned char fill : {0x00, 0xFF, 0x00}) {
        std::vector<char> block(65536, static_cast<char>(fill));
        LARGE_INTEGER start{};
        SetFilePointerEx(h, start, nullptr, FILE_BEGIN);
        for (LONGLONG left = size.QuadPart; left > 0;) {
            DWORD chunk = static_cast<DWORD>(left < 65536 ? left : 65536), done = 0;
            if (!WriteFile(h, block.data(), chunk, &done, nullptr) || done == 0) break;
            left -= done;
        }
        // Flushed after each pass, otherwise the cache could merge the three and write only the
        // last to disk.
        FlushFileBuffers(h);
    }
    CloseHandle(h);
}

}  // namespace

ScratchHome::ScratchHome(const std::string& folder) {
    char name[MAX_PATH];
    if (!GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "pgh", 0, name)) return;
    // GetTempFileName reserves its unique name by creating a file, which must go before a folder
    // can take that name.
    DeleteFileA(name);
    if (!CreateDirectoryA(name, nullptr)) return;
    path_ = std::string(name) + "\\";
}

ScratchHome::~ScratchHome() {
    // Without this return the pattern would be just "*", and the files of the current folder would
    // be wiped.
    if (path_.empty()) return;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((path_ + "*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            const std::string file = path_ + found.cFileName;
            Overwrite(file);
            DeleteFileA(file.c_str());
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
    RemoveDirectoryA(path_.c_str());
}

EngineSetup ScratchHome::Setup(const EngineSetup& base, bool passPhrase) const {
    EngineSetup s = base;
    s.home = Home();
    s.pubring = path_ + "pubring.pgp";
    s.secring = path_ + "secring.pgp";
    s.statusFile.clear();
    s.batch = true;
    s.passPhrase = passPhrase;
    return s;
}
