#include "pgp/win32/whole_file.h"

#include <windows.h>

#include <new>

WholeFileResult ReadWholeFile(const std::string& path, std::string& out) {
    out.clear();
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return WholeFileResult::OpenFailed;
    WholeFileResult result = WholeFileResult::Ok;
    try {
        char chunk[16384];
        for (;;) {
            DWORD got = 0;
            if (!::ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
                result = WholeFileResult::IoFailed;
                break;
            }
            if (got == 0) break;
            out.append(chunk, got);
        }
    } catch (const std::bad_alloc&) {
        result = WholeFileResult::OutOfMemory;
    }
    ::CloseHandle(file);
    if (result != WholeFileResult::Ok) out.clear();
    return result;
}

WholeFileResult WriteWholeFile(const std::string& path, const std::string& text) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return WholeFileResult::OpenFailed;
    bool ok = true;
    size_t done = 0;
    while (ok && done < text.size()) {
        DWORD part = static_cast<DWORD>(text.size() - done > 65536 ? 65536 : text.size() - done);
        DWORD written = 0;
        ok = ::WriteFile(file, text.data() + done, part, &written, nullptr) && written == part;
        done += written;
    }
    if (ok) ok = ::SetEndOfFile(file) != FALSE;
    ::CloseHandle(file);
    return ok ? WholeFileResult::Ok : WholeFileResult::IoFailed;
}
