// The text of proceed.bat and the decisions that shape it: hidden batch run or visible console,
// batch mode, output capture, and the safe quoting of pieces of PGP's command line.
#pragma once

#include "procedures/procedure_code.h"

#include <string>

#include "settings/settings_record.h"


extern const char kBatchFileName[];    // "proceed.bat"
// PGP's captured console output, in the current folder (a dropped file's while a drop is
// handled): a name of Corvane's own, so that a user's file there is never taken for it.
extern const char kCaptureFileName[];  // "~corvane.out"

// Runs of these kinds may need the user's pass phrase (decrypting and signing).
bool RunNeedsPassPhrase(int kind);

// true: a visible console without time-out; false: a hidden batch run under PGPTimeOut.
// A run is hidden only when PGP will not have to ask anything and the user did not ask to see it.
bool NeedsVisibleConsole(int kind, bool pause, const SettingsRecord& settings, bool passPhraseHeld);

struct RunPlan {
    bool visible = false;   // ConsoleVisible
    bool captured = false;  // OutputCaptured
};
RunPlan PlanRun(int kind, bool pause, bool capture, bool forceConsole, const SettingsRecord& settings,
                bool passPhraseHeld);

// PGP's folder as a full path ("C:\..." or "\\server\..."): only then is pgp.exe found there and
// nowhere else (a bare or relative name is looked up in the current folder and on PATH first).
bool IsFullFolderPath(const std::string& folder);
// The program of the pgp line: the full path of pgp.exe in the folder, in double quotes, '%'
// doubled. Empty when the folder is not a full path; the caller then shows
// PgpFolderRefusalMessage and runs nothing.
std::string PgpProgramText(const std::string& pgpPath);
std::string PgpFolderRefusalMessage(const std::string& pgpPath);
// A captured run's folder (the current one) where no file can be made: PGP could write neither
// its report nor its output there. systemText: the system's reason.
std::string FolderNotWritableMessage(const std::string& folder, const std::string& systemText);
// The fifth batch line: program + " " + options [+ " +batchmode" [+ " > " + kCaptureFileName]].
std::string BuildPgpLine(const std::string& program, const std::string& commandLine, const RunPlan& plan);
// The whole of proceed.bat: "@echo off", a line that turns delayed expansion off (a machine may
// turn it on, and then every "!" on a later line is eaten), the SET lines, the pgp line, "pause"
// when asked, and "exit %ERRORLEVEL%", so that PGP's exit code is the batch file's (no line end
// after it, no terminating zero).
std::string BuildBatchText(const std::string& environmentBlock, const std::string& pgpLine, bool pause);

// cmd reads at most this many characters of a line; the rest would run as a command of its own.
constexpr size_t kBatchLineMax = 8191;
// Whether the options, with the longest tail a run may add (" +batchmode > " + kCaptureFileName), fit on
// one batch line after program.
bool FitsBatchLine(const std::string& program, const std::string& commandLine);
// Names the length and what to shorten for a run of that kind.
std::string BatchLineTooLongMessage(size_t length, int kind);
// Folder (DefaultFolder, else ProgramFolder) + "\" when missing + "proceed.bat".
std::string BatchFilePath(const std::string& defaultFolder, const std::string& programFolder);

// Text that comes through a quoted piece of the batch line as exactly one argument with exactly
// its characters: no double quote (it would end the piece and let the rest reach cmd unquoted)
// and no control character (a line break would start a command of its own).
bool FitsBatchQuotes(const std::string& text);
// The text as it must be written inside double quotes of a batch line: every '%' doubled so
// that cmd passes it through literally, and backslashes before the closing quote doubled so
// that PGP's C runtime does not read the last one as an escaped quote.
std::string EscapeForBatch(const std::string& text);
// out = '"' + EscapeForBatch(text) + '"'. Refuses (false, out untouched) text that does not
// FitsBatchQuotes; the caller then shows BatchRefusalMessage(text) (caption "Corvane Error")
// and writes nothing. For a value after an option's "=" (a comment); a piece that stands as an
// argument of its own takes QuoteArgumentForBatch.
bool QuoteForBatch(const std::string& text, std::string& out);
// PGP takes any argument that begins with "+" or "-" as an option, quoted or not: the quotes are
// gone once the C runtime has split the line.
bool StartsLikeOption(const std::string& text);
// FitsBatchQuotes and not StartsLikeOption: a text that can be a whole argument of PGP's.
bool FitsBatchArgument(const std::string& text);
// QuoteForBatch for a whole argument (a user ID, a file name): refuses what FitsBatchArgument does.
bool QuoteArgumentForBatch(const std::string& text, std::string& out);
// A key ID as the key list holds it ("0x" and up to 16 hexadecimal digits, or the 40 of a
// fingerprint): safe on the batch line bare.
bool IsBareKeyId(const std::string& text);
std::string BatchRefusalMessage(const std::string& text);
// The options handed to RunPgp must stay on the one batch line.
bool IsSingleBatchLine(const std::string& commandLine);
