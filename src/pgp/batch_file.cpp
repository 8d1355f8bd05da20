#include "pgp/batch_file.h"

#include "common/path_text.h"

#include <cctype>

const char kBatchFileName[] = "proceed.bat";
const char kCaptureFileName[] = "~corvane.out";

namespace {

const char kCrLf[] = "\r\n";

}  // namespace

bool RunNeedsPassPhrase(int kind) {
    switch (kind) {
    case PROC_DECRYPT: case PROC_SIGN_OR_CHECK: case PROC_ENCRYPT_SIGN:
    case PROC_FILE_ENCRYPT_SIGN: case PROC_FILE_DECRYPT: case PROC_FILE_SIGN:
        return true;
    default:
        return false;
    }
}

bool NeedsVisibleConsole(int kind, bool pause, const SettingsRecord& s, bool passPhraseHeld) {
    // A captured run ignores both the pause and the window setting, since a visible console leaves
    // nothing captured (see PlanRun).
    if (kind != RUN_CAPTURED && (pause || s.ShowDosWindow)) return true;
    switch (kind) {
    case RUN_CAPTURED:
    case RUN_KEY_EXTRACT:
        return false;
    case PROC_ENCRYPT:
        return s.PauseAfterEncrypt != 0;
    case PROC_DECRYPT:
    case PROC_FILE_DECRYPT:
        // Without a held pass phrase PGP has to ask for it, which takes a console the user can
        // see.
        return s.PauseAfterDecrypt != 0 || !passPhraseHeld;
    case PROC_SIGN_OR_CHECK:
    case PROC_FILE_SIGN:
        return !passPhraseHeld;
    case PROC_ENCRYPT_SIGN:
    case PROC_FILE_ENCRYPT_SIGN:
        return s.PauseAfterEncrypt != 0 || !passPhraseHeld;
    case PROC_FILE_ENCRYPT:
        return s.ConventionalEncryption != 0;
    default:
        return true;  // key commands, the clipboard commands, unknown kinds: let PGP talk
    }
}

RunPlan PlanRun(int kind, bool pause, bool capture, bool forceConsole, const SettingsRecord& settings,
                bool passPhraseHeld) {
    RunPlan plan;
    plan.visible = forceConsole || NeedsVisibleConsole(kind, pause, settings, passPhraseHeld);
    // Visibility wins: with forceConsole set, a request to capture gives visible = true and
    // captured = false.
    plan.captured = !plan.visible && capture;
    return plan;
}

// C:\PGP and \\server\share pass. C:PGP and \PGP are refused, because they depend on the current
// folder or drive.
bool IsFullFolderPath(const std::string& folder) {
    if (folder.size() >= 3 && std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':' &&
        folder[2] == '\\')
        return true;
    return folder.size() >= 3 && folder[0] == '\\' && folder[1] == '\\' && folder[2] != '\\';
}

// An empty result means refusal and must be tested for. Percent signs are doubled because the
// batch parser reads two as one: C:\100% gives "C:\100%%\pgp.exe".
std::string PgpProgramText(const std::string& pgpPath) {
    if (!IsFullFolderPath(pgpPath) || !FitsBatchQuotes(pgpPath)) return std::string();
    std::string program = "\"";
    for (char c : WithTrailingBackslash(pgpPath) + "pgp.exe") {
        program += c;
        if (c == '%') program += '%';
    }
    return program + "\"";
}

std::string PgpFolderRefusalMessage(const std::string& pgpPath) {
    return "Corvane runs PGP only by the full path of pgp.exe in PGP's folder, and that folder is " +
           std::string(pgpPath.empty() ? "not known." : "not a full path:\n" + pgpPath) +
           "\nChoose the folder that holds pgp.exe in the options.";
}

std::string FolderNotWritableMessage(const std::string& folder, const std::string& systemText) {
    return "This folder cannot be written:\n" + folder + (systemText.empty() ? "" : "\n" + systemText) +
           "\nPGP's report and output go there. Work on a copy of the file in a folder you can write to, or make "
           "this one writable.";
}

std::string BuildPgpLine(const std::string& program, const std::string& commandLine, const RunPlan& plan) {
    std::string line = program + " " + commandLine;
    if (!plan.visible) {
        // Tells PGP to ask no questions, which nobody could answer in a hidden console.
        line += " +batchmode";
        if (plan.captured) {
            line += " > ";
            line += kCaptureFileName;
        }
    }
    return line;
}

std::string BuildBatchText(const std::string& environmentBlock, const std::string& pgpLine, bool pause) {
    std::string text = "@echo off";
    text += kCrLf;
    // Delayed expansion is off so that an exclamation mark in a path or user ID stays as it is.
    text += "setlocal EnableExtensions DisableDelayedExpansion";
    text += kCrLf;
    // A block that is not empty must bring its own final line break, as the PGP line follows
    // directly.
    text += environmentBlock;
    text += pgpLine;
    if (pause) {
        text += kCrLf;
        text += "pause";
    }
    text += kCrLf;
    text += "exit %ERRORLEVEL%";
    return text;
}

bool FitsBatchLine(const std::string& program, const std::string& commandLine) {
    RunPlan longest;
    // The hidden, captured form is the longest: 22 characters more than the visible one (11 for
    // the batchmode option with its space, 3 for the redirection, 8 for the file name). This
    // relies on a new RunPlan not being visible.
    longest.captured = true;
    return BuildPgpLine(program, commandLine, longest).size() <= kBatchLineMax;
}

std::string BatchLineTooLongMessage(size_t length, int kind) {
    std::string shorten;
    switch (kind) {
    case PROC_ENCRYPT: case PROC_ENCRYPT_SIGN:
        shorten = "Choose fewer recipients, or turn on \"Use key IDs\" so that each key is named by its key ID.";
        break;
    case PROC_FILE_ENCRYPT: case PROC_FILE_ENCRYPT_SIGN:
        shorten = "Choose fewer recipients, or turn on \"Use key IDs\" so that each key is named by its key ID;\n"
                  "or choose a file with a shorter path, or turn on \"Use short file names (DOS)\".";
        break;
    case PROC_FILE_SIGN: case PROC_FILE_DECRYPT:
        shorten = "Choose a file with a shorter path, or turn on \"Use short file names (DOS)\".";
        break;
    default:
        shorten = "Name the key by its key ID, or choose a file with a shorter path.";
        break;
    }
    return "PGP's command line would be " + std::to_string(length) + " characters long; the console runs at most " +
           std::to_string(kBatchLineMax) + " characters in one line.\n" + shorten;
}

std::string BatchFilePath(const std::string& defaultFolder, const std::string& programFolder) {
    return WithTrailingBackslash(defaultFolder.empty() ? programFolder : defaultFolder) + kBatchFileName;
}

// A quote would end the quoted argument and a line break the command. The cast matters where char
// is signed: byte 0xE9 would be -23 and count as a control character.
bool FitsBatchQuotes(const std::string& text) {
    for (char c : text)
        if (c == '"' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

std::string EscapeForBatch(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        out += c;
        if (c == '%') out += '%';
    }
    // 2n backslashes before a quote are n backslashes and the end of the argument.
    size_t trailing = 0;
    while (trailing < text.size() && text[text.size() - 1 - trailing] == '\\') ++trailing;
    out.append(trailing, '\\');
    return out;
}

bool QuoteForBatch(const std::string& text, std::string& out) {
    if (!FitsBatchQuotes(text)) return false;
    out = '"' + EscapeForBatch(text) + '"';
    return true;
}

// Quoting does not help here: the quotes are gone when PGP sees the argument.
bool StartsLikeOption(const std::string& text) { return !text.empty() && (text[0] == '+' || text[0] == '-'); }

bool FitsBatchArgument(const std::string& text) { return FitsBatchQuotes(text) && !StartsLikeOption(text); }

bool QuoteArgumentForBatch(const std::string& text, std::string& out) {
    if (StartsLikeOption(text)) return false;
    return QuoteForBatch(text, out);
}

bool IsBareKeyId(const std::string& text) {
    // Up to 16 digits, or the 40 of a whole fingerprint.
    bool length = (text.size() >= 3 && text.size() <= 18) || text.size() == 42;
    if (!length || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
    for (size_t i = 2; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

std::string BatchRefusalMessage(const std::string& text) {
    std::string shown;
    for (char c : text) shown += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    if (shown.size() > 200) shown = shown.substr(0, 200) + "...";
    // Text that also holds a quote or control character gets the other message, even if it begins
    // with a sign.
    if (FitsBatchQuotes(text) && StartsLikeOption(text))
        return "This text cannot be handed to PGP safely:\n" + shown + "\nIt begins with \"" + text.substr(0, 1) +
               "\", so PGP would take it for an option.\nName the key by its key ID instead.";
    return "This text cannot be handed to PGP safely:\n" + shown +
           "\nIt holds a double quote, a line break or another control character,\nor a character the console cannot represent.";
}

bool IsSingleBatchLine(const std::string& commandLine) {
    // The explicit length 3 keeps the NUL in the set; built from the literal alone, the string
    // would end before it.
    return commandLine.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}
