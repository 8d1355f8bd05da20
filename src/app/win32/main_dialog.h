// The main window and central object of Corvane. Its operations are defined in the folders of
// the subsystems they belong to (settings/win32, pgp/win32, wipe/win32, procedures/win32 ...).
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/clipboard_hold.h"
#include "app/win32/taskbar_icon.h"
#include "keyserver/win32/key_server_job.h"
#include "keyserver/win32/progress_dialog.h"
#include "pgp/pass_phrase_store.h"
#include "pgp/pass_phrase_subject.h"
#include "pgp/win32/error_reporter.h"
#include "settings/settings_record.h"
#include "ui/dialog.h"
#include "wipe/win32/wipe_job.h"

class CKeyListCtrl;
class CRegistryKey;
struct RunPlan;

class CMainDialog : public CDialog, public SettingsRecord {
public:
    CMainDialog();
    ~CMainDialog() override;

    // ---- application shell (src/app/win32) ----
    bool Create();                               // modeless window from template 102
    bool PreTranslateMessage(MSG* msg);          // context-menu keys
    void DispatchCommand(WORD id);
    void ShowContextMenu(POINT screenPoint);
    void UpdateClipboardAction();
    void SetClipboardActionFromClass();          // the action text for ClipboardClass as it stands
    void OnOtherCommand(WORD id);                // windows and workers of the command table
    bool ReadClipboard();                        // fills ClipboardText, ClipboardClass, KeysOnClipboard
    // Modal results window; true when it closed with askMode still set (the answer Yes).
    bool ShowResults(const std::string& text, const std::string& caption, bool copyAllowed, bool questionMode);
    // A signature report: a first line and an icon that say good, bad or not checked, read from
    // PGP's output; the report below.
    void ShowSignatureReport(const std::string& report, const std::string& output);
    // A balloon beside the taskbar icon; warning: nothing was done.
    void NotifyDone(const std::string& text, bool warning = false);
    static bool IsFileCommand(WORD id);
    void RunFileCommand(WORD id);                // "File" menu: choose files, then work on each
    bool AskFileRecipients(std::string& recipients, int& conventional);  // false: stop the command
    void StartKeyRetrieval(const std::string& search);                   // after the retrieve prompt
    // While PGP runs: true when the message must not be handled now (it has been refused).
    bool RefusedDuringRun(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    static void RefusalBeep();                   // what every request refused during a run hears
    void ShowRunState(bool running);             // the toolbar's buttons grey while PGP runs
    // The help file, at that topic's page (null: its contents); owner: the window asking.
    void OpenHelp(const char* topic = nullptr, HWND owner = nullptr);
    static void InstallDialogHelp();             // F1 in every dialog opens its own page

    // ---- taskbar icon, hot key, clipboard watching, dropped files (src/app/win32) ----
    LRESULT OnTaskbarNotify(UINT mouseMessage);
    void OnTaskbarCreated();                     // the shell restarted: the icon is added again
    LRESULT OnHotKey(WPARAM id, LPARAM keys);
    void HotKeyAction();
    void OnDrawClipboard(WPARAM wp, LPARAM lp);
    void OnChangeClipboardChain(HWND leaving, HWND following);
    // Decrypted text just put on the clipboard: cleared after ClearClipboardSeconds when the
    // option is on. ending: Corvane ends, so no later try.
    void HoldDecryptedText(const std::string& text);
    void ClearDecryptedText(bool ending);
    static const UINT_PTR kClearClipboardTimer = 2;
    void OnDropFiles(HDROP drop);
    bool HandleDroppedFile(const std::string& path);     // false: the drop ends here
    bool AddDroppedKeys(const std::string& path);        // "-ka" in a console; false: the drop ends

    // ---- procedure engine (src/procedures/win32) ----
    bool RunProcedure(int code, const std::string& fileName, const std::string& recipients, int& conventional);
    bool EnsureClipboardText();                  // re-reads the clipboard when the cache is not valid
    // Gives back the memory of a large cached text once its kind is known; EnsureClipboardText
    // reads it again for the command that needs it.
    void ReleaseLargeClipboardText();
    // A whole PGP output file, up to its first NUL. readTag is the number of the "E" tag of a read error.
    // hide: false for a file of the user's that is read where it is.
    bool ReadResultFile(const std::string& path, const std::string& openTag, int readTag, bool readWrite,
                        std::string& text, bool hide = true);
    // keepOutOfHistory: decrypted text, marked so that clipboard history and sync leave it alone.
    bool PutClipboardText(const std::string& text, bool keepOutOfHistory = false);
    // PGP's captured output turned into the signature report (mode: ReportMode); false: nothing to show.
    bool CleanReport(const std::string& output, int mode, std::string& report);
    // PGP's language ("Language" in its configuration file, "en" without one), and the piece of
    // one of PGP's English messages to search for in its output in that language.
    std::string PgpLanguage();
    std::string PgpMessageFragment(const char* message, const std::string& language);
    std::string DefaultUserSuffix(const std::string& recipients);
    // 1: the user declined to add the keys (go on); 0: stop.
    int AddKeyFromText(const std::string& text, bool askFirst);
    // The warning before a secret key is added, and the question; where: "on clipboard", "in <file>".
    bool SecretKeyAddConfirmed(const std::string& where);
    // The armored key block of one user ID, by a hidden "-kxa" run; false when reported.
    bool ExtractKeyText(const std::string& userId, std::string& keyText);
    // A key listing run captured and shown in the results window; readTag numbers the "E" tag.
    bool ShowKeyReport(const std::string& arguments, const std::string& title, const std::string& openTag,
                       int readTag);

    // ---- user ID selection (src/keys/win32) ----
    // result: quoted user IDs or key IDs separated by blanks; conventional may be null.
    bool AskUserIds(std::string& result, bool publicRing, bool multiple, const std::string& caption,
                    int* conventional, bool groups);
    // The key ring windows of the main menu ("Public key ring...", "Private key ring...").
    void ShowKeyRingWindow(bool publicRing);
    // Keys added from elsewhere (the clipboard's key question, a key server): the lists of the
    // open key ring windows read their rings again.
    void ReloadKeyRingWindows();
    std::vector<CKeyListCtrl*> OpenKeyRingLists;

    // ---- settings (src/settings/win32) ----
    void LoadSettings();
    void SaveSettings();
    void SaveWindowPosition();
    void LoadWindowSizes(CRegistryKey& key);
    void SaveWindowSizes(CRegistryKey& key);
    void UpdateRunKey();
    void ShowOptions();

    // ---- PGP engine (src/pgp/win32) ----
    void RefreshPgpEnvironment();
    void AskForPgpFolder();                      // start-up: PGPPath, or empty when cancelled
    void ReportError(int code, const std::string& detail = std::string());
    bool RunPgp(int kind, bool pause, bool capture, bool forceConsole);
    // True (after the refusal's beep) while a PGP run is in progress: nothing may start another.
    bool RunRefused();
    bool NeedsVisibleConsole(int kind, bool pause);
    // withoutPassPhrase: the PGPPASS of Corvane's environment is not handed on.
    void StartAndWait(const std::string& batchPath, bool visible, bool withoutPassPhrase = false);
    bool WriteTextFile(const std::string& path, const std::string& nameForMessages, const std::string& text);
    // The pass phrase of RunSubject for this run (RunPassPhrase); refusedBefore: PGP has just
    // refused the last one, and the dialog says so.
    bool GetPassPhraseOption(std::string& option, bool refusedBefore = false);
    void ForgetPassPhrase();                     // forgets every held one, removes menu item 120
    void ClearPassPhraseMemory();                // zero bytes, then empty
    bool ClaimCaptureFile();                     // before a captured run; false: refused and said
    void NoteRunOutput();                        // after a run: LastPgpOutput, LastRunCause, a refused pass phrase
    // The key the next run needs a pass phrase for, read from the message (armored text or the
    // start of a file) or the signer and the key rings; sets NextRunSubject.
    void NameKeyOfMessage(const std::string& message);
    void NameSigningKey(const std::string& signer);
    // The signer's text for certifying that key (the default user or today's newest key), "" for PGP's choice.
    std::string CertifyingKey(const std::string& certified);
    // The names of the keys a user ID text names, as the public or the secret ring has them.
    std::string KeyNames(const std::string& userIds, bool publicRing);
    // Why the last run failed, in one sentence ("" when Corvane cannot tell).
    std::string LastRunCauseSentence() const;
    // The last run's console was closed by the user: that is told as a cancel; true when it was.
    bool ToldConsoleClosed();
    // What PGP said in the last run, fit for a message ("" when nothing was kept).
    std::string PgpWordsOfLastRun() const;

    // ---- file wiping (src/wipe/win32) ----
    bool WipeFile(const std::string& path, int passes, bool deleteFile, bool report);
    void StartWipe(const std::string& fileList, int passes, bool deleteFiles);
    void StopWipe();

    // ---- key server (src/keyserver/win32) ----
    void RetrieveKey(const std::string& search);
    void SendKey();
    void StartKeyServerWorker();
    void StopKeyServerWorker();
    bool KeyServerBusy();                        // asks about the running worker; true: the command ends
    void OnKeyRetrieved(bool held);              // WM_KEY_RETRIEVED: the downloaded key is added

    // ---- derived settings ----
    int DefaultUserAvailable = 0;
    std::string ProgramFolder;                   // no trailing backslash, short lower-case form
    std::string ConfigFilePath;
    std::string EnvironmentBlock;

    // ---- PGP engine state ----
    std::string CommandLine;
    int ConsoleVisible = 0;
    int OutputCaptured = 0;
    int PgpRunning = 0;
    long PgpExitCode = -1;                       // PGP's exit code of the last run; -1 when it did not end by itself
    PassPhraseStore PassPhrases;                 // held per key for the session (SavePassPhrase)
    PassPhraseSubject NextRunSubject;            // set by a procedure before RunPgp, taken by it
    PassPhraseSubject RunSubject;                // whose pass phrase the current (or last) run needed
    std::string RunPassPhrase;                   // handed to PGP in PGPPASS in this run only
    int PassPhraseInRun = 0;                     // the current run hands RunPassPhrase to PGP
    bool RunPassPhraseFromEnvironment = false;   // RunPassPhrase came from PGPPASS
    RunCause LastRunCause = RunCause::None;      // why the last run failed, as far as Corvane can tell
    bool ConsoleClosedByUser = false;            // the last run's console was closed before it ended
    std::string LastPgpOutput;                   // the capture of the last captured run
    std::string Recipients;

    // ---- clipboard state ----
    std::string ClipboardText;
    int ClipboardClass = 0;
    int KeysOnClipboard = 0;
    std::string ClipboardAction;
    HWND NextClipboardViewer = nullptr;
    ClipboardHold DecryptedOnClipboard;

    // ---- sizes of the resizable windows, kept like the main window's position ----
    SIZE ResultsSize = {0, 0};
    SIZE KeyRingSize = {0, 0};
    SIZE UserIdSize = {0, 0};

    // ---- window parts ----
    HWND Toolbar = nullptr;
    HMENU SystemMenu = nullptr;
    CTaskbarIcon TaskbarIcon;
    HICON WindowIcon = nullptr;

    // ---- workers ----
    WipeJob wipeJob;
    HANDLE WipeThread = nullptr;
    KeyServerJob keyServerJob;
    HANDLE KeyServerThread = nullptr;
    CRITICAL_SECTION KeyServerLock;
    CProgressDialog KeyServerProgress;

    // ---- services ----
    CErrorReporter ErrorReporter;

    int InCommand = 0;

    // ---- work held while a command, a procedure or a PGP run is in progress ----
    int ProcedureDepth = 0;
    bool KeyHeld = false;                        // a downloaded key waits in HeldKeyText
    std::string HeldKeyText;
    bool HotKeyHeld = false;                     // a hot key pressed during a PGP run
    LPARAM HeldHotKeys = 0;
    bool Busy() const { return InCommand || PgpRunning || ProcedureDepth; }
    // Posts what was held, once nothing is in progress any more.
    void TakeUpHeldWork();
    void HoldHotKey(LPARAM keys);
    // The presses that waited in the queue while PGP ran.
    void HoldHotKeysPressedDuringRun();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(NMHDR* header, LRESULT& result) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void OnOK() override {}                      // Enter does not close the main window
    void OnCancel() override {}                  // nor does Escape
    void OnFinalRelease() override;

private:
    // One run of the batch file for RunPgp; false when it was not run (and said so).
    bool RunOnce(const std::string& program, const RunPlan& plan, bool pause, int kind, bool withoutPassPhrase);
    void CreateToolbar();
    void AdjustSystemMenu();
    void CreateWorkerEvents();
    void CloseWorkerEvents();
    void OnDestroy();
    void OnSysCommand(WPARAM command, LPARAM lp, bool& handled);
    void OnPaintIconic();
};

// The one main window of the process (null before creation and after destruction).
CMainDialog* MainDialog();
