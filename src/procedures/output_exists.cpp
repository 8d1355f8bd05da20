/*
 * Works out, from text alone, which file PGP will write or has refused to overwrite, and which
 * other names can be used instead. PredictedOutputName serves before a run, RefusedOutputName
 * reads the name from PGP's output after one, and RefusedNameIsBeside limits which of those names
 * is accepted. Whether a name is in use is asked only through the callback given to NextFreeName.
 */
#include "procedures/output_exists.h"

#include <cctype>

#include "procedures/file_command_lines.h"
#include "procedures/procedure_code.h"

namespace {

constexpr int kMaxCopies = 9999;

size_t NameStart(const std::string& path) {
    size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? 0 : slash + 1;
}

// As PGP reads a name: a leading dot does not start an extension.
bool HasExtension(const std::string& path) {
    size_t dot = path.rfind('.');
    return dot != std::string::npos && dot > NameStart(path);
}

}  // namespace

std::string PredictedOutputName(int code, const std::string& file, bool armor, bool restoreName) {
    // WithoutExtension would turn ".profile" into an empty name, hence the test first.
    std::string stem = HasExtension(file) ? WithoutExtension(file) : file;
    switch (code) {
    case PROC_FILE_ENCRYPT:
    case PROC_FILE_ENCRYPT_SIGN: return stem + (armor ? ".asc" : ".pgp");
    case PROC_FILE_SIGN: return stem + ".sig";
    case PROC_FILE_DECRYPT:
        if (restoreName) return std::string();
        // "report.txt.pgp" gives "report.txt", and "message" gives "message.out".
        return HasExtension(file) ? stem : file + ".out";
    default: return std::string();
    }
}

std::string RefusedOutputName(const std::string& pgpOutput) {
    const std::string head = "Output file '", tail = "' already exists.";
    size_t at = pgpOutput.find(head);
    if (at == std::string::npos) return std::string();
    size_t start = at + head.size();
    size_t end = pgpOutput.find(tail, start);
    size_t line = pgpOutput.find_first_of("\r\n", start);
    // The closing words must stand on the same line as the opening ones, and the name between them
    // must not be empty.
    if (end == std::string::npos || (line != std::string::npos && line < end) || end == start) return std::string();
    return pgpOutput.substr(start, end - start);
}

bool RefusedNameIsBeside(const std::string& refused, const std::string& file) {
    size_t start = NameStart(refused);
    std::string name = refused.substr(start);
    if (name.empty() || name == "." || name == "..") return false;
    if (start == 0) return true;
    std::string folder = refused.substr(0, start), own = file.substr(0, NameStart(file));
    // Folders are compared as text, ignoring case: "C:\A\" matches "c:\a\", but another spelling
    // of the same folder, such as one with forward slashes, does not.
    if (folder.size() != own.size()) return false;
    for (size_t i = 0; i < folder.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(folder[i])) != std::tolower(static_cast<unsigned char>(own[i])))
            return false;
    return true;
}

std::string NextFreeName(const std::string& path, const std::function<bool(const std::string&)>& taken) {
    std::string stem = HasExtension(path) ? WithoutExtension(path) : path;
    // Whatever follows the stem, dot included; empty for a name without an extension.
    std::string extension = path.substr(stem.size());
    // Numbering starts at 2, the existing file counting as the first copy.
    for (int n = 2; n <= kMaxCopies; ++n) {
        std::string name = stem + " (" + std::to_string(n) + ")" + extension;
        if (!taken(name)) return name;
    }
    return std::string();
}

std::string KeptAsideName(const std::string& path) { return path + ".corvane-kept"; }

std::string OutputExistsText(const std::string& path, const std::string& freeName) {
    size_t start = NameStart(path);
    std::string folder = path.substr(0, start);
    std::string text = path.substr(start) + " already exists";
    if (!folder.empty()) text += " in " + folder;
    return text + ".\n\nReplace it with PGP's new output, keep both (the new one as " + freeName.substr(NameStart(freeName)) +
           "), or cancel?";
}
