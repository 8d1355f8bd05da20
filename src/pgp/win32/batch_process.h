// Starting proceed.bat in a console of its own and waiting for it under a time-out.
#pragma once

#include <windows.h>

#include <string>

enum class BatchOutcome {
    Ended,       // the batch interpreter ended by itself
    TimedOut,    // it overran the time-out: the whole process tree was ended
    NotStarted,  // the process could not be created (the system error is in error)
};

struct BatchRun {
    std::string batchPath;
    bool visible = false;          // shown normally and waited for without limit
    DWORD timeoutMs = 0;           // for hidden runs
    const std::string* passPhrase = nullptr;  // when given: handed to PGP as PGPPASS
    bool noPassPhrase = false;     // PGPPASS of Corvane's own environment is not handed on
    bool* consoleClosed = nullptr; // a visible run: set when the user closed the console before the end
    std::string scratchFolder;     // when given: PGP's TMP and TEMP
};

// Runs the batch file with the process's own environment (plus PGPPASS when a pass phrase is
// given, and TMP and TEMP set to the scratch folder) and current folder. The interpreter and everything it starts run in one job, so a time-out
// ends PGP as well and no process is left holding the temporary files. exitCode, when given,
// receives the batch file's exit code (PGP's) when it Ended.
BatchOutcome RunBatchFile(const BatchRun& run, DWORD* error = nullptr, DWORD* exitCode = nullptr);
