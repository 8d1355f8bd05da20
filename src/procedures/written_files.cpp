/*
 * Compares two folder listings and words the result for the user. The earlier listing is indexed
 * by lower-cased path, then the later one is walked and each entry looked up in that index. The
 * paths that remain feed the notice builders, which share one table of verbs per procedure code
 * and cut paths down to bare names.
 */
#include "procedures/written_files.h"

#include <algorithm>
#include <unordered_map>

#include "pgp/batch_file.h"
#include "procedures/clipboard_command_lines.h"
#include "procedures/pgp_words.h"
#include "procedures/procedure_code.h"

namespace {

const char* const kOwnFiles[] = {kCaptureFileName, kBatchFileName, kInputFile, kDecryptedFile, kArmorFile};

std::string NameOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Folds A to Z only; other bytes stay as they are, so paths that differ in the case of an accented
// letter count as two files.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Only the name is folded here, so an entry of kOwnFiles has to be in lower case to match.
bool IsOwnFile(const std::string& path) {
    std::string name = Lower(NameOf(path));
    return std::any_of(std::begin(kOwnFiles), std::end(kOwnFiles), [&](const char* own) { return name == own; });
}

struct Verbs {
    const char* done;
    const char* doing;
};

// A code without a case of its own gets the decryption words.
Verbs VerbsOf(int code) {
    switch (code) {
    case PROC_FILE_ENCRYPT: return {"Encrypted", "Encrypting"};
    case PROC_FILE_ENCRYPT_SIGN: return {"Encrypted and signed", "Encrypting and signing"};
    case PROC_FILE_SIGN: return {"Signed", "Signing"};
    default: return {"Decrypted", "Decrypting"};
    }
}

constexpr size_t kNamesShown = 3;

}  // namespace

std::vector<std::string> NewOrChangedFiles(const std::vector<FileStamp>& before, const std::vector<FileStamp>& after) {
    std::unordered_map<std::string, const FileStamp*> old;
    // The index points into before and copies no stamp; of two paths that differ only in case, the
    // later one wins.
    for (const FileStamp& f : before) old[Lower(f.path)] = &f;
    std::vector<std::string> changed;
    for (const FileStamp& f : after) {
        if (IsOwnFile(f.path)) continue;
        auto it = old.find(Lower(f.path));
        // Either difference is enough, so a rewrite to the same size still shows by its time.
        // Deleted files are not reported, since only after is walked.
        if (it == old.end() || it->second->written != f.written || it->second->size != f.size) changed.push_back(f.path);
    }
    return changed;
}

std::string FileDoneText(int code, const std::string& fileName, const std::vector<std::string>& written) {
    std::string text = std::string(VerbsOf(code).done) + " " + NameOf(fileName) + ": wrote ";
    for (size_t i = 0; i < written.size() && i < kNamesShown; ++i) {
        if (i > 0) text += ", ";
        text += NameOf(written[i]);
    }
    // Five written files give three names and " and 2 more".
    if (written.size() > kNamesShown) text += " and " + std::to_string(written.size() - kNamesShown) + " more";
    return text + ".";
}

std::string NothingWrittenText(int code, const std::string& fileName, const std::string& pgpWords) {
    std::string text = std::string(VerbsOf(code).doing) + " " + NameOf(fileName) + " wrote no file.";
    if (pgpWords.empty()) return text + "\n\nPGP gave no reason.";
    return text + "\n\n" + WithPgpWords(std::string(), pgpWords);
}
