// The options sheet and its eight pages. Every page edits the sheet's copy of the settings
// directly, so a page that is never shown leaves its settings exactly as they came.
#pragma once

#include <string>

#include "keys/win32/user_id_combo.h"
#include "settings/settings_record.h"
#include "ui/dialog.h"
#include "ui/property_sheet.h"

// A page bound to the sheet's copy of the settings.
class CSetupPage : public CPropertyPage {
public:
    CSetupPage(UINT templateId, SettingsRecord& values) : CPropertyPage(templateId), values(values) {}

protected:
    SettingsRecord& values;
};

// Encryption.
class CSetupPage1 : public CSetupPage {
public:
    explicit CSetupPage1(SettingsRecord& values);

protected:
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
};

// Decryption.
class CSetupPage2 : public CSetupPage {
public:
    explicit CSetupPage2(SettingsRecord& values);

protected:
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
};

// Signing.
class CSetupPage3 : public CSetupPage {
public:
    explicit CSetupPage3(SettingsRecord& values);

protected:
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnOK() override;
};

// Display.
class CSetupPage4 : public CSetupPage {
public:
    explicit CSetupPage4(SettingsRecord& values);

protected:
    void DoDataExchange(CDataExchange& dx) override;
};

// Other.
class CSetupPage5 : public CSetupPage {
public:
    explicit CSetupPage5(SettingsRecord& values);

protected:
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnOK() override;

private:
    void EnableFolder(bool enable);
};

// PGP.
class CSetupPage6 : public CSetupPage {
public:
    explicit CSetupPage6(SettingsRecord& values);

protected:
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnOK() override;

private:
    uint32_t m_timeOutSeconds = 0;
};

// Keys and key rings.
class CSetupPage7 : public CSetupPage {
public:
    explicit CSetupPage7(SettingsRecord& values);

protected:
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnOK() override;

private:
    void BrowseRing(int field, const char* title);
    // Checks a key ring path typed into the field; false when the page must stay.
    bool CheckRing(CDataExchange& dx, int field, const std::string& path, const char* which);

    CUserIdCombo m_combo;
    bool m_ringRead = false;
    std::string m_missingAccepted[2];   // paths the user chose to keep although they did not exist yet
};

// Key server.
class CSetupPage8 : public CSetupPage {
public:
    explicit CSetupPage8(SettingsRecord& values);

protected:
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;

private:
    void ApplyDefaults();
    void EnableServerControls();
};

// The key server's command paths and form field.
class CKeyServerCommandsDialog : public CDialog {
public:
    explicit CKeyServerCommandsDialog(HWND parent);

    std::string extract;
    std::string add;
    std::string field;
    std::string info;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

class CSetupSheet : public CPropertySheet {
public:
    explicit CSetupSheet(SettingsRecord& values);

private:
    CSetupPage1 m_encryption;
    CSetupPage2 m_decryption;
    CSetupPage3 m_signing;
    CSetupPage4 m_display;
    CSetupPage6 m_pgp;
    CSetupPage7 m_keys;
    CSetupPage8 m_keyServer;
    CSetupPage5 m_other;
};
