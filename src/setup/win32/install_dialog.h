// Setup's one dialog: the destination, the progress of the install and its steps.
#pragma once

#include <string>

#include "common/win32/registry_key.h"
#include "ui/dialog.h"

class CInstallDialog : public CDialog {
public:
    CInstallDialog();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnOK() override { Install(); }
    void OnCancel() override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    // ExtractInUse means that the existing file could not be deleted; InstallFile then turns to
    // ReplaceAtRestart. ExtractFailed covers a missing resource and a failed write.
    enum ExtractResult { ExtractFailed = 0, ExtractWritten = 1, ExtractInUse = 2 };

    void Browse();
    void Install();
    bool ReadDestination();
    bool CheckDiskSpace(unsigned long long bytesNeeded);
    bool PrepareDestination();
    void InstallFile(const std::string& resource, std::string fileName, std::string folder);
    ExtractResult ExtractFile(const std::string& resource, const std::string& fileName, const std::string& folder);
    ExtractResult WriteResourceToFile(const std::string& path, const std::string& resource);
    void ReplaceAtRestart(const std::string& resource, const std::string& fileName, const std::string& folder);
    void WriteUninstallRecord();
    void WriteUninstallEntry();
    void Advance(int n);
    void ResetProgress();
    void FinalMessage();

    void SetStatus(const std::string& text);
    int Message(const std::string& text, const char* caption, unsigned flags);

    std::string m_windowsFolder;     // with a trailing backslash
    // Set by ReadDestination together with m_destination, and read by CheckDiskSpace, which must
    // therefore run after it.
    std::string m_driveRoot;         // of the destination
    std::string m_destination;
    std::string m_setupFolder;       // lower case, with a trailing backslash
    std::string m_uninstallCommand;
    // Set once a replacement has been scheduled; FinalMessage tests it before m_errors.
    bool m_restartNeeded;
    bool m_isNt;
    bool m_errors;
    // Percent from 0 to 100; during an install it grows only through Advance.
    int m_position;
    // Shared by WriteUninstallRecord and WriteUninstallEntry, each of which opens and closes it,
    // so they must run one after the other.
    CRegistryKey m_key;
    HICON m_icon;
};
