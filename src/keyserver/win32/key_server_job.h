// The record shared by the main window, the key-server worker, its HTTP client and the progress
// window. Fields other than the events and flags are guarded by `lock`.
#pragma once

#include <windows.h>

#include <string>

class CKeySocket;

// From the key-server worker, sent (never posted) with both parameters 0; every handler answers 1.
constexpr UINT WM_PROGRESS_BEGIN = WM_APP + 2;
constexpr UINT WM_PROGRESS_STEP = WM_APP + 3;
constexpr UINT WM_PROGRESS_END = WM_APP + 4;
constexpr UINT WM_PROGRESS_HIDE = WM_APP + 5;
constexpr UINT WM_PROGRESS_ERROR = WM_APP + 6;
constexpr UINT WM_KEY_RETRIEVED = WM_APP + 7;  // to the main window

struct KeyServerJob {
    std::string text;
    std::string search;
    std::string host;
    std::string pathTemplate;
    std::string listingTemplate;
    std::string formField;
    int port = 0;
    bool listingFirst = false;
    bool sending = false;
    bool finished = true;
    HANDLE cancelledEvent = nullptr;  // auto-reset
    HANDLE failedEvent = nullptr;     // auto-reset
    HANDLE cancelEvent = nullptr;     // manual-reset
    CKeySocket* socket = nullptr;
    CRITICAL_SECTION* lock = nullptr;
    HWND mainWindow = nullptr;
    HWND progressWindow = nullptr;
    char title[100] = {};
    char detail[152] = {};
    int step = 0;

    void Clear() {
        text.clear();
        search.clear();
        host.clear();
        pathTemplate.clear();
        listingTemplate.clear();
        formField.clear();
        port = 0;
        listingFirst = false;
        sending = false;
        finished = true;
        socket = nullptr;
        title[0] = 0;
        detail[0] = 0;
        step = 0;
    }
};
