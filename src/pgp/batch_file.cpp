#include "pgp/batch_file.h"

#include "common/path_text.h"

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
    return text.find_first_of(std::string("\"\r\n\0", 4)) == std::string::npos;
}

std::string EscapeForBatch(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (char c : text) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

bool QuoteForBatch(const std::string& text, std::string& out) {
    if (!FitsBatchQuotes(text)) return false;
    out = '"' + EscapeForBatch(text) + '"';
    return true;
}

std::string BatchRefusalMessage(const std::string& text) {
    std::string shown;
    for (char c : text) shown += (c == '\r' || c == '\n' || c == '\0') ? ' ' : c;
    if (shown.size() > 200) shown = shown.substr(0, 200) + "...";
    return "This text cannot be handed to PGP safely:\n" + shown +
           "\nIt holds a double quote, a line break or a character\nthe console cannot represent.";
}

bool IsSingleBatchLine(const std::string& commandLine) {
    return commandLine.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}
