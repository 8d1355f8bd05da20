// Brisolt: removes what Setup recorded, then schedules its own deletion. No window of its own;
// every outcome is told in a message box.
#pragma once

#include <string>
#include <vector>

class CUninstaller {
public:
    // commandLine: the arguments after the program name (-"<record key>").
    void Run(const std::string& commandLine);

private:
    void RemoveRecordedFile(const std::string& path);
    void ScheduleDelete(const std::string& path, bool setsRestart);
    void RemoveKeyEntries(const std::string& recordKey, unsigned long keys);
    void RemoveMakerKey(const std::string& makerKey);
    void TellRefused();
    void FinalMessage();
    int Ask(const char* text, unsigned icon);

    bool m_restartNeeded = false;
    bool m_errors = false;
    bool m_removeSelf = false;
    bool m_isNt = false;
    std::string m_windowsFolder;
    std::string m_systemFolder;
    std::vector<std::string> m_refused;   // recorded entries left alone, as shown to the user
};
