// The record shared by the main window and the wipe worker.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

struct WipeJob {
    std::string current;   // file being wiped
    std::string rest;      // paths still to do, each followed by "|"
    int passes = 0;
    int count = 0;         // files reported in the summary
    bool deleteFiles = false;
    std::atomic<bool> finished{true};  // the worker has ended, or none was started (both threads)
    HANDLE goEvent = nullptr;      // auto-reset: lets the worker start
    HANDLE idleEvent = nullptr;    // manual-reset: clear while a file is overwritten
    HANDLE stopEvent = nullptr;    // auto-reset: stop request
    HANDLE exitedEvent = nullptr;  // auto-reset: the worker has ended

    void Clear() {
        current.clear();
        rest.clear();
        passes = 0;
        count = 0;
        deleteFiles = false;
        finished = true;
    }
};
