// The settings record: every user setting, its default, and the packing of the two bit-set
// registry values. Portable: the registry side lives in win32/.
#pragma once

#include <cstdint>
#include <string>

struct SettingsRecord {
    SettingsRecord();

    // Bits of "Boolean" (bit n = mask 1 << (n-1)); each flag holds 0 or 1.
    int AlwaysOnTop;            // 1
    int ArmorFiles;             // 2
    int UseComment;             // 3
    int CopyArmoredFiles;       // 4
    int EncryptToDefaultUser;   // 5
    int FixedFontResults;       // 6
    int IgnoreKeys;             // 7
    int IgnoreSignatures;       // 8
    int LeaveTempFiles;         // 9
    int ConventionalEncryption; // 10
    int ReadOnlyNames;          // 11
    int PauseAfterDecrypt;      // 12
    int PauseAfterEncrypt;      // 13
    int RestoreFileName;        // 14
    int QuoteDecrypted;         // 15
    int RememberPosition;       // 16
    int RemoveSignatureLines;   // 17
    int RunAtStartup;           // 18
    int SaveSettingsOnExit;     // 19
    int SavePassPhrase;         // 20
    int ShowDosWindow;          // 21
    int PrimaryUserIdsOnly;     // 22
    int HideOnStartup;          // 23
    int UseKeyIds;              // 24
    int ShortFileNames;         // 25
    int SimpleUserIdDialog;     // 26
    int UseClipboardViewer;     // 27
    int WrapEncrypted;          // 28
    int WrapSigned;             // 29
    int ClearDecryptedClipboard; // 30

    // Bits of "KeyServerBoolean".
    int KeyInfoFirst;           // 1
    int NoKeyServers;           // 2

    // DWORD values.
    uint32_t PGPTimeOut;        // milliseconds
    uint32_t WrapChars;
    uint32_t DefaultOnPlain;    // 0 encrypt, 1 encrypt and sign, 2 clear sign
    uint32_t SigAction;         // 0 leave signature, 1 remove it
    int32_t TopX;
    int32_t TopY;
    uint32_t DefHotModifiers;
    uint32_t DefHotVirtual;     // 0: no hot key
    uint32_t KeyServerPort;
    uint32_t ClearClipboardSeconds;  // decrypted text leaves the clipboard after this long
    uint32_t ShowNotices;       // 1: a balloon beside the taskbar icon says how a procedure ended

    // String values.
    std::string QuoteMark;
    std::string DefaultUserID;  // held in double quotes in memory
    std::string DefaultFolder;
    std::string Comment;
    std::string PGPPath;
    std::string Pubring;
    std::string Secring;
    std::string KeyServer;
    std::string KeyServerAdd;
    std::string KeyServerExtract;
    std::string KeyServerInfo;
    std::string KeyServerAddTextField;

    uint32_t PackBoolean() const;
    void UnpackBoolean(uint32_t value);
    void DefaultBoolean();          // every Boolean flag to its own default
    uint32_t PackKeyServerBoolean() const;
    void UnpackKeyServerBoolean(uint32_t value);
    void DefaultKeyServerBoolean();
};

// One bit of a bit-set value: its number (1 = lowest), registry-facing name and default.
struct SettingsBit {
    int bit;
    const char* name;
    int SettingsRecord::*flag;
    int defaultValue;
};

extern const SettingsBit kBooleanBits[30];
extern const SettingsBit kKeyServerBooleanBits[2];

// The time-out a hidden PGP run gets: the stored PGPTimeOut when it lies between one second and
// one hour, else the default (0 would end every run at once, 0xFFFFFFFF never).
constexpr uint32_t kShortestPgpTimeOutMs = 1000;
constexpr uint32_t kLongestPgpTimeOutMs = 3600000;
uint32_t EffectivePgpTimeOut(uint32_t stored);

// The time decrypted text may stay on the clipboard: the stored seconds when they lie between
// one second and one hour, else the default.
constexpr uint32_t kShortestClearSeconds = 1;
constexpr uint32_t kLongestClearSeconds = 3600;
uint32_t EffectiveClearSeconds(uint32_t stored);

// DefaultUserID as loaded: a non-empty text without a leading double quote is put in quotes,
// unless it holds a double quote (it is then kept as it is, and refused where it is used).
std::string QuoteDefaultUserId(const std::string& stored);
