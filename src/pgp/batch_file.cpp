#include "pgp/batch_file.h"

const char kBatchFileName[] = "proceed.bat";
const char kCaptureFileName[] = "pres.txt";

namespace {

// Procedure codes that decide the console (PROC_... of the procedure engine).
constexpr int kEncrypt = 1;
constexpr int kDecrypt = 2;
constexpr int kSignOrCheck = 3;
constexpr int kEncryptSign = 5;
constexpr int kFileEncrypt = 8;
constexpr int kFileEncryptSign = 9;
constexpr int kFileDecrypt = 10;
constexpr int kFileSign = 11;

const char kCrLf[] = "\r\n";

}  // namespace

bool RunNeedsPassPhrase(int kind) {
    switch (kind) {
    case kDecrypt: case kSignOrCheck: case kEncryptSign:
    case kFileEncryptSign: case kFileDecrypt: case kFileSign:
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
    case kEncrypt:
        return s.PauseAfterEncrypt != 0;
    case kDecrypt:
    case kFileDecrypt:
        return s.PauseAfterDecrypt != 0 || !passPhraseHeld;
    case kSignOrCheck:
    case kFileSign:
        return !passPhraseHeld;
    case kEncryptSign:
    case kFileEncryptSign:
        return s.PauseAfterEncrypt != 0 || !passPhraseHeld;
    case kFileEncrypt:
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
    std::string folder = defaultFolder.empty() ? programFolder : defaultFolder;
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder + kBatchFileName;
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
