/*
 * Reads and edits single keys of a configuration file, loading it afresh through ReadBytes for
 * each operation and leaving the text work to the config_text functions. Set and Remove change a
 * copy in memory and write it back with WriteAll, so an edit that fails in memory leaves the file
 * as it was. ReadAll and Get stop at the first NUL, while the edits carry every byte through.
 */
#include "pgp/win32/pgp_config_file.h"

#include <new>

#include "pgp/config_text.h"
#include "pgp/error_codes.h"
#include "pgp/win32/error_reporter.h"
#include "pgp/win32/whole_file.h"

bool CPgpConfigFile::ReadBytes(std::string& out, bool report) {
    WholeFileResult result = ReadWholeFile(m_path, out);
    if (result == WholeFileResult::Ok) return true;
    out.clear();  // a part of the file is never taken for it
    // Only these two failures have a message; any other returns false silently, even when report
    // is true.
    if (report && result == WholeFileResult::OpenFailed) {
        CErrorReporter reporter;
        reporter.ReportError(ERR_FILE_OPEN, m_path);
    } else if (report && result == WholeFileResult::OutOfMemory) {
        CErrorReporter reporter;
        reporter.ReportError(ERR_MEMORY);
    }
    return false;
}

bool CPgpConfigFile::ReadAll(std::string& out) {
    if (!ReadBytes(out, true)) return false;
    size_t zero = out.find('\0');
    if (zero != std::string::npos) out.erase(zero);
    return true;
}

bool CPgpConfigFile::WriteAll(const std::string& text) {
    WholeFileResult result = WriteWholeFile(m_path, text);
    // Only a failed open is reported here; the caller learns of other write failures from the
    // false alone.
    if (result == WholeFileResult::OpenFailed) {
        CErrorReporter reporter;
        reporter.ReportError(ERR_FILE_OPEN, m_path);
    }
    return result == WholeFileResult::Ok;
}

bool CPgpConfigFile::FindLine(const std::string& content, std::string& before, std::string& after,
                              std::string& line, const std::string& key) {
    try {
        return FindConfigLine(content, before, after, line, key);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CPgpConfigFile::Get(const std::string& key, std::string& value) {
    // Cleared first, so an unreadable file leaves an empty value and not the caller's old one.
    value.clear();
    std::string content;
    if (!ReadBytes(content, false)) return false;
    size_t zero = content.find('\0');
    if (zero != std::string::npos) content.erase(zero);
    try {
        return GetConfigValue(content, key, value);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CPgpConfigFile::Set(const std::string& key, const std::string& value) {
    if (key.empty()) return false;
    // The result is then Remove's, which is false when RemoveConfigLine returns false.
    if (value.empty()) return Remove(key);
    std::string content;
    // The whole file, NUL bytes and all: what follows a NUL must survive the edit.
    if (!ReadBytes(content, true)) return false;
    try {
        // Returning here skips WriteAll, so the file is not touched, and no message is shown.
        if (!SetConfigValue(content, key, value)) return false;
    } catch (const std::bad_alloc&) {
        CErrorReporter reporter;
        reporter.ReportError(ERR_MEMORY);
        return false;
    }
    return WriteAll(content);
}

bool CPgpConfigFile::Remove(const std::string& key) {
    std::string content;
    if (!ReadBytes(content, true)) return false;
    try {
        // As in Set, false from the text edit means no write and no message.
        if (!RemoveConfigLine(content, key)) return false;
    } catch (const std::bad_alloc&) {
        CErrorReporter reporter;
        reporter.ReportError(ERR_MEMORY);
        return false;
    }
    return WriteAll(content);
}
