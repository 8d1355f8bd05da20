/*
 * Has Windows delete a file at its next start. On NT one system call does it; otherwise
 * WININIT.INI is read whole, WininitWithDelete adds a line to its text, and the file is written
 * anew. The old text has to be complete in memory before the file is opened for writing, since
 * that empties it.
 */
#include "uninstall/win32/schedule_delete.h"

#include <windows.h>

#include <new>
#include <vector>

#include "common/path_text.h"
#include "common/win32/short_path.h"
#include "uninstall/uninstall_rules.h"

namespace {

// Missing and Failed are kept apart because a missing file may be created, while one that exists
// but cannot be read must not be overwritten.
enum class ReadResult { Missing, Read, Failed };

ReadResult ReadWholeFile(const std::string& path, std::string& text) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::Missing
                                                                              : ReadResult::Failed;
    }
    ReadResult result = ReadResult::Failed;
    DWORD high = 0;
    DWORD size = ::GetFileSize(file, &high);
    // GetFileSize reports an error as INVALID_FILE_SIZE, and a non-zero high part means 4 GB or
    // more, which the single ReadFile cannot take.
    if (size != INVALID_FILE_SIZE && high == 0) {
        try {
            std::vector<char> buffer(size);
            DWORD read = 0;
            // An empty file counts as read without a ReadFile call. Otherwise the full size must
            // arrive, or the rewrite would lose the end of the text.
            if (size == 0 || (::ReadFile(file, buffer.data(), size, &read, nullptr) && read == size)) {
                text.assign(buffer.data(), size);
                result = ReadResult::Read;
            }
        } catch (const std::bad_alloc&) {
        }
    }
    ::CloseHandle(file);
    return result;
}

}  // namespace

bool ScheduleDeleteAtRestart(const std::string& path, bool isNt, const std::string& windowsFolder) {
    // A null target with this flag makes the move a deletion.
    if (isNt) return ::MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;

    std::string wininit = WithTrailingBackslash(windowsFolder) + "WININIT.INI";
    // WININIT.INI is worked through before long file names are available, so the entry needs the
    // short form.
    std::string shortPath = path;
    ToShortPath(shortPath);
    std::string existing;
    ReadResult read = ReadWholeFile(wininit, existing);
    // Stopping here keeps the existing entries, which CREATE_ALWAYS below would wipe out.
    if (read == ReadResult::Failed) return false;
    std::string text = WininitWithDelete(read == ReadResult::Read ? &existing : nullptr, shortPath);

    HANDLE file = ::CreateFileA(wininit.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // WriteFile can succeed with fewer bytes than asked, so the count is compared as well.
    bool ok = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
              written == text.size();
    ::CloseHandle(file);
    return ok;
}
