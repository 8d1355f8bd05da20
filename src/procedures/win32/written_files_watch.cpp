// The listings of the folders a file procedure's PGP run may write into, before and after it.
#include "procedures/win32/written_files_watch.h"

#include <windows.h>

namespace procedures {

namespace {

// A folder of very many files is listed only this far; what is beyond shows as not written.
constexpr size_t kMaxListed = 100000;

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string CurrentFolder() {
    char folder[MAX_PATH] = {};
    DWORD n = ::GetCurrentDirectoryA(sizeof folder, folder);
    std::string text = n > 0 && n < sizeof folder ? std::string(folder, n) : std::string();
    if (!text.empty() && text.back() == '\\') text.pop_back();
    return text;
}

std::string LongForm(const std::string& path) {
    char longPath[MAX_PATH] = {};
    DWORD n = ::GetLongPathNameA(path.c_str(), longPath, sizeof longPath);
    return n > 0 && n < sizeof longPath ? std::string(longPath, n) : path;
}

void List(const std::string& folder, std::vector<FileStamp>& out) {
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    size_t listed = 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        FileStamp stamp;
        stamp.path = folder + "\\" + found.cFileName;
        stamp.written = (uint64_t(found.ftLastWriteTime.dwHighDateTime) << 32) | found.ftLastWriteTime.dwLowDateTime;
        stamp.size = (uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        out.push_back(stamp);
    } while (++listed < kMaxListed && ::FindNextFileA(find, &found));
    ::FindClose(find);
}

}  // namespace

WrittenFilesWatch::WrittenFilesWatch(const std::string& file) {
    std::string own = FolderOf(file);
    if (!own.empty()) m_folders.push_back(own);
    // PGP writes a restored original name into the current folder.
    // The same folder by its short and its long name is listed once.
    std::string current = CurrentFolder();
    if (!current.empty() && lstrcmpiA(LongForm(current).c_str(), LongForm(own).c_str()) != 0) m_folders.push_back(current);
    for (const std::string& folder : m_folders) List(folder, m_before);
}

std::vector<std::string> WrittenFilesWatch::Written() const {
    std::vector<FileStamp> after;
    for (const std::string& folder : m_folders) List(folder, after);
    return NewOrChangedFiles(m_before, after);
}

}  // namespace procedures
