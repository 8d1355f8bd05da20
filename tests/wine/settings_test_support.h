// Helpers of the settings and PGP environment tests: Windows paths of the test folders, small
// files, and capture of the error messages that would otherwise block in a message box.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pgp/win32/error_reporter.h"

namespace settings_test {

// A Unix path from the environment as Wine sees it (drive Z:, backslashes); empty when unset.
inline std::string WindowsPathFromEnv(const char* variable) {
    const char* value = std::getenv(variable);
    if (!value || !*value) return std::string();
    std::string path = std::string("Z:") + value;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// A fresh, empty folder below base.
inline std::string FreshFolderIn(std::string base, const std::string& name) {
    if (base.back() == '\\') base.pop_back();
    ::CreateDirectoryA(base.c_str(), nullptr);
    std::string folder = base + "\\" + name;
    if (::GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // Remove leftovers of an earlier run file by file (no shell needed).
        WIN32_FIND_DATAA data;
        HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                std::string entry = folder + "\\" + data.cFileName;
                ::SetFileAttributesA(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileA(entry.c_str());
            } while (::FindNextFileA(find, &data));
            ::FindClose(find);
        }
    }
    ::CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// A fresh, empty folder below CORVANE_TEST_TMP (or the system's temporary folder).
inline std::string FreshFolder(const std::string& name) {
    std::string base = WindowsPathFromEnv("CORVANE_TEST_TMP");
    if (base.empty()) {
        char temp[MAX_PATH] = {};
        ::GetTempPathA(sizeof temp, temp);
        base = temp;
    }
    return FreshFolderIn(base, name);
}

// A fresh folder with a short path whatever folder the tree was built in: on the test prefix's
// own drive C:. For PGP folders, whose path PGP wants short.
inline std::string FreshShortFolder(const std::string& name) { return FreshFolderIn("C:\\corvane-tests", name); }

inline bool WriteBytes(const std::string& path, const std::string& bytes) {
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE f = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = ::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    ::CloseHandle(f);
    return ok;
}

inline std::string ReadBytes(const std::string& path) {
    HANDLE f = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "<missing>";
    std::string out;
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(f, chunk, sizeof chunk, &got, nullptr) && got) out.append(chunk, got);
    ::CloseHandle(f);
    return out;
}

struct Message {
    std::string text;
    std::string caption;
};

inline std::vector<Message>& CapturedMessages() {
    static std::vector<Message> messages;
    return messages;
}

inline void CaptureMessage(const std::string& text, const std::string& caption) {
    CapturedMessages().push_back({text, caption});
}

// Captures the error messages for the lifetime of the object.
class MessageCapture {
public:
    MessageCapture() {
        CapturedMessages().clear();
        CErrorReporter::messageHook = &CaptureMessage;
    }
    ~MessageCapture() { CErrorReporter::messageHook = nullptr; }
    const std::vector<Message>& messages() const { return CapturedMessages(); }
};

}  // namespace settings_test
