// Runs the engine (gpg.exe beside the adapter) and the small file chores around it.
#pragma once

#include <string>
#include <vector>

#include "adapter/gpg_arguments.h"

struct EngineRun {
    int exitCode = -1;
    std::string output;   // standard output and error, when captured (never shown in the console)
    bool started = false;
};

// passPhrase, when given, is written to the engine's standard input as its first line and the
// copies made for it are zeroed; input, when given, follows it there. capture: the engine's
// output is collected instead of shown in the console.
EngineRun RunEngine(const Args& args, const std::string* passPhrase, bool capture,
                    const std::string* input = nullptr);

std::string AdapterFolder();   // with a trailing backslash
bool ReadWholeFile(const std::string& path, std::string& data);
bool WriteWholeFile(const std::string& path, const std::string& data);
// A new empty hidden file in the folder of beside (or the current folder), for intermediate data.
std::string NewScratchFile(const std::string& beside);
// Overwrites the file once with zeros and deletes it; a missing file is fine.
void WipeScratchFile(const std::string& path);
void ZeroText(std::string& text);
