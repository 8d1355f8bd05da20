/*
 * Turns a finished clipboard procedure into one sentence for the user. NamesOfKeys splits the user
 * ID text into pieces, looks each one up among the keys and joins the distinct names;
 * ClipboardDoneText then sets such a text into the sentence for the procedure's code. An empty
 * names text selects the wording without names for encrypting and signing.
 */
#include "procedures/clipboard_done_text.h"

#include "keys/key_ring_reader.h"
#include "pgp/pass_phrase_subject.h"
#include "procedures/procedure_code.h"

namespace {

// Quoted pieces keep their quotes and inner blanks: "Bob Second" in quotes stays one piece, while
// the same words unquoted become two.
std::vector<std::string> Pieces(const std::string& text) {
    std::vector<std::string> pieces;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = text[i] == '"' ? text.find('"', i + 1) : text.find(' ', i);
        // Without a closing quote or a further blank, the piece runs to the end of the text.
        if (end == std::string::npos) end = text.size();
        else if (text[i] == '"') ++end;
        pieces.push_back(text.substr(i, end - i));
        i = end;
    }
    return pieces;
}

std::string Unquoted(const std::string& piece) {
    if (piece.size() >= 2 && piece.front() == '"' && piece.back() == '"') return piece.substr(1, piece.size() - 2);
    return piece;
}

}  // namespace

std::string NamesOfKeys(const std::string& userIds, const std::vector<KeyRingEntry>& keys) {
    std::vector<std::string> names;
    for (const std::string& piece : Pieces(userIds)) {
        PassPhraseSubject key = SubjectForSigner(piece, keys);
        std::string name = key.kind == PassPhraseSubject::Key ? NameOnly(key.userId) : Unquoted(piece);
        // Two pieces that lead to the same name are listed once, in the place of the first.
        bool known = false;
        for (const std::string& n : names) known = known || n == name;
        if (!known && !name.empty()) names.push_back(name);
    }
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        // With three names, index 1 gets a comma and index 2, the last, gets " and ".
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

std::string ClipboardDoneText(int code, const std::string& names) {
    switch (code) {
    case PROC_ENCRYPT:
        return names.empty() ? "Encrypted the clipboard with a pass phrase." : "Encrypted the clipboard for " + names + ".";
    case PROC_ENCRYPT_SIGN:
        return names.empty() ? "Encrypted the clipboard with a pass phrase and signed it."
                             : "Encrypted and signed the clipboard for " + names + ".";
    case PROC_DECRYPT: return "Decrypted the clipboard.";
    case PROC_SIGN_OR_CHECK: return names.empty() ? "Signed the clipboard." : "Signed the clipboard as " + names + ".";
    case PROC_KEY_EXTRACT: return "Copied the key of " + names + " to the clipboard.";
    default: return std::string();
    }
}
