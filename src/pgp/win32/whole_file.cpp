/*
 * Reads and replaces files through Win32 handles, treating the content as raw bytes. Reading
 * collects chunks in a string until the end of the file. Replacing first opens the target for
 * writing as a test, then fills a temporary file in the same folder and renames it over the
 * target, so WriteAllTo and FolderOf serve only that path. Every handle opened here is closed
 * before its function returns.
 */
#include "pgp/win32/whole_file.h"

#include <windows.h>

#include <new>

WholeFileResult ReadWholeFile(const std::string& path, std::string& out, unsigned long* readError) {
    out.clear();
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return WholeFileResult::OpenFailed;
    WholeFileResult result = WholeFileResult::Ok;
    // append may throw when memory runs out; catching it here lets the handle still be closed
    // below.
    try {
        char chunk[16384];
        for (;;) {
            DWORD got = 0;
            if (!::ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
                if (readError) *readError = ::GetLastError();  // before CloseHandle changes it
                result = WholeFileResult::IoFailed;
                break;
            }
            // A successful read of zero bytes is how ReadFile reports the end of the file.
            if (got == 0) break;
            out.append(chunk, got);
        }
    } catch (const std::bad_alloc&) {
        result = WholeFileResult::OutOfMemory;
    }
    ::CloseHandle(file);
    if (result == WholeFileResult::OutOfMemory) out.clear();
    return result;
}

namespace {

bool WriteAllTo(HANDLE file, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // For example, 150000 bytes go out as 65536, 65536 and 18928.
        DWORD part = static_cast<DWORD>(text.size() - done > 65536 ? 65536 : text.size() - done);
        DWORD written = 0;
        if (!::WriteFile(file, text.data() + done, part, &written, nullptr) || written != part) return false;
        done += written;
    }
    return ::FlushFileBuffers(file) != FALSE;
}

// Keeps the trailing slash: "C:\x.txt" gives "C:\", since "C:" alone would mean the current folder
// of that drive. A bare name gives ".".
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

WholeFileResult WriteWholeFile(const std::string& path, const std::string& text) {
    // A file that may not be written is refused before anything else happens.
    DWORD attributes = ::GetFileAttributesA(path.c_str());
    // Must be known before the open below, because OPEN_ALWAYS creates a missing file.
    bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    HANDLE target = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target == INVALID_HANDLE_VALUE) return WholeFileResult::OpenFailed;
    ::CloseHandle(target);

    // The new content goes into a file beside the old one, which is replaced only when the new
    // one is complete and on the disk: a full volume leaves the old file whole.
    char temp[MAX_PATH] = {};
    if (!::GetTempFileNameA(FolderOf(path).c_str(), "cvn", 0, temp)) return WholeFileResult::IoFailed;
    HANDLE file = ::CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ::DeleteFileA(temp);
        return WholeFileResult::IoFailed;
    }
    bool ok = WriteAllTo(file, text);
    ::CloseHandle(file);
    // The temporary file was opened without sharing, so its handle has to be closed before this
    // move.
    if (ok) ok = ::MoveFileExA(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    // The replacement arrives with the temporary file's attributes; the old ones, such as hidden,
    // are put back.
    if (ok && exists) ::SetFileAttributesA(path.c_str(), attributes);
    if (!ok) {
        ::DeleteFileA(temp);
        // Removes the empty file that the opening test created.
        if (!exists) ::DeleteFileA(path.c_str());
    }
    return ok ? WholeFileResult::Ok : WholeFileResult::IoFailed;
}

std::string ReadFileStart(const std::string& path, size_t limit) {
    std::string data;
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return data;
    data.assign(limit, '\0');
    DWORD got = 0;
    // A failed read counts as zero bytes, so the resize below yields an empty string.
    if (!::ReadFile(file, &data[0], static_cast<DWORD>(limit), &got, nullptr)) got = 0;
    ::CloseHandle(file);
    data.resize(got);
    return data;
}
