/*
 * Builds the option texts for PGP's clipboard runs and checks the user IDs that go into them.
 * UserIdsForBatch has to run first, because the command line builders join their pieces unchecked.
 * All builders share the same input file name, while decrypting and checking differ only in the
 * output file.
 */
#include "procedures/clipboard_command_lines.h"

#include "pgp/batch_file.h"

// These constants are visible to other files only because the included header declares them
// extern; const alone would keep them local.
const char kInputFile[] = "m.tmp";
const char kDecryptedFile[] = "m.txt";
const char kArmorFile[] = "m.asc";

// out is written only on success, so a refusal leaves it as it was. Blank input succeeds with an
// empty result.
bool UserIdsForBatch(const std::string& ids, std::string& out, std::string* refused) {
    auto refuse = [&](const std::string& what) {
        if (refused) *refused = what;
        return false;
    };
    std::string result;
    size_t i = 0;
    while (i < ids.size()) {
        if (ids[i] == ' ') {
            ++i;
            continue;
        }
        std::string piece;
        if (ids[i] == '"') {
            size_t close = ids.find('"', i + 1);
            if (close == std::string::npos) return refuse(ids);
            // A closing quote ends a piece: only a blank or the end may follow it.
            if (close + 1 < ids.size() && ids[close + 1] != ' ') return refuse(ids);
            // The quotes are taken off first because QuoteArgumentForBatch supplies the piece in
            // its batch form.
            std::string text = ids.substr(i + 1, close - i - 1);
            if (!QuoteArgumentForBatch(text, piece)) return refuse(text);
            i = close + 1;
        } else {
            size_t end = ids.find(' ', i);
            if (end == std::string::npos) end = ids.size();
            piece = ids.substr(i, end - i);
            // Anything unquoted reaches cmd as it stands: only key IDs may stand there.
            if (!IsBareKeyId(piece)) return refuse(piece);
            i = end;
        }
        // Runs of blanks shrink to one between pieces.
        if (!result.empty()) result += ' ';
        result += piece;
    }
    out = result;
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
    // An empty comment leaves the option out altogether.
    if (!quotedComment.empty()) line += " +comment=" + quotedComment;
    line += " -u " + signer;
    return line;
}
