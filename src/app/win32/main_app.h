// The application object: single instance, sockets, the main window and the message loop.
#pragma once

#include <winsock2.h>
#include <windows.h>

class CMainApp {
public:
    CMainApp() : m_mutex(nullptr) {}
    bool InitInstance();    // false: end at once without a message loop
    int Run();              // message loop
    int ExitInstance();

private:
    HANDLE m_mutex;
};

extern const char kSingleInstanceMutexName[];
