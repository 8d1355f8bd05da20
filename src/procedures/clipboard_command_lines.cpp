#include "procedures/clipboard_command_lines.h"

#include "pgp/batch_file.h"

const char kInputFile[] = "m.tmp";
const char kDecryptedFile[] = "m.txt";
const char kArmorFile[] = "m.asc";
const char kReportFile[] = "pres.txt";

bool UserIdsForBatch(const std::string& ids, std::string& out) {
    if (!IsSingleBatchLine(ids)) return false;
    bool inQuotes = false;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] != '"') continue;
        if (inQuotes) {
            // A closing quote ends a piece: only a blank or the end may follow it.
            if (i + 1 < ids.size() && ids[i + 1] != ' ') return false;
        } else if (i > 0 && ids[i - 1] != ' ') {
            return false;
        }
        inQuotes = !inQuotes;
    }
    if (inQuotes) return false;
    out = EscapeForBatch(ids);
    return true;
}

std::string EncryptCommandLine(bool sign, bool conventional, const std::string& recipients,
                               const std::string& signer) {
    std::string line;
    if (conventional) {
        line = std::string(sign ? "-cast " : "-cat ") + kInputFile;
    } else {
        line = std::string(sign ? "-east " : "-eat ") + kInputFile + " " + recipients;
    }
    if (sign) line += " -u " + signer;
    return line;
}

std::string DecryptCommandLine() { return std::string(kInputFile) + " -o " + kDecryptedFile; }

std::string CheckCommandLine() { return std::string(kInputFile) + " -o " + kArmorFile; }

std::string ClearSignCommandLine(const std::string& quotedComment, const std::string& signer) {
    std::string line = std::string("-sta ") + kInputFile;
    if (!quotedComment.empty()) line += " +comment=" + quotedComment;
    line += " -u " + signer;
    return line;
}
