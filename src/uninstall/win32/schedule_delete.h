// Deleting a file at the next start of Windows.
#pragma once

#include <string>

// Windows NT: a move-on-reboot request without a target. Otherwise a "NUL=" line for the file's
// short lower-case path in the "[rename]" section of WININIT.INI in the Windows folder.
// False (and nothing scheduled) when the request or WININIT.INI could not be made.
bool ScheduleDeleteAtRestart(const std::string& path, bool isNt, const std::string& windowsFolder);
