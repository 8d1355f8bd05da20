#include "pgp/batch_file.h"

#include "common/path_text.h"

#include <cctype>

const char kBatchFileName[] = "proceed.bat";
const char kCaptureFileName[] = "pres.txt";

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
    if (kind != RUN_CAPTURED && (pause || s.ShowDosWindow)) return true;
    switch (kind) {
    case RUN_CAPTURED:
    case RUN_KEY_EXTRACT:
        return false;
    case PROC_ENCRYPT:
        return s.PauseAfterEncrypt != 0;
    case PROC_DECRYPT:
    case PROC_FILE_DECRYPT:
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
    plan.captured = !plan.visible && capture;
    return plan;
}

std::string BuildPgpLine(const std::string& commandLine, const RunPlan& plan) {
    std::string line = "pgp " + commandLine;
    if (!plan.visible) {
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
    text += environmentBlock;
    text += pgpLine;
    if (pause) {
        text += kCrLf;
        text += "pause";
    }
    text += kCrLf;
    text += "exit";
    return text;
}

std::string BatchFilePath(const std::string& defaultFolder, const std::string& programFolder) {
    return WithTrailingBackslash(defaultFolder.empty() ? programFolder : defaultFolder) + kBatchFileName;
}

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

bool IsBareKeyId(const std::string& text) {
    if (text.size() < 3 || text.size() > 18 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return false;
    for (size_t i = 2; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

std::string BatchRefusalMessage(const std::string& text) {
    std::string shown;
    for (char c : text) shown += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    if (shown.size() > 200) shown = shown.substr(0, 200) + "...";
    return "This text cannot be handed to PGP safely:\n" + shown +
           "\nIt holds a double quote, a line break or another control character,\nor a character the console cannot represent.";
}

bool IsSingleBatchLine(const std::string& commandLine) {
    return commandLine.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}
