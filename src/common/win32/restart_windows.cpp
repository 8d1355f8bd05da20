/*
 * Enables the shutdown privilege in the process token, then requests a forced reboot; if a
 * privilege step fails, the request is still made.
 */
#include "common/win32/restart_windows.h"

#include <windows.h>

void RestartWindows() {
    HANDLE token = nullptr;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        TOKEN_PRIVILEGES privileges = {};
        if (::LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
            privileges.PrivilegeCount = 1;
            privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
            ::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
        }
        ::CloseHandle(token);
    }
    ::ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0);
}

// GetVersion sets the top bit on the Windows 9x family, so a clear bit means NT.
bool IsWindowsNt() { return (::GetVersion() & 0x80000000u) == 0; }
