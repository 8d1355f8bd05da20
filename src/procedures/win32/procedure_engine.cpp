// The operations every procedure shares: the clipboard cache check, reading PGP's output files,
// putting a result on the clipboard, the signature report and the default-user suffix.
#include <windows.h>

#include <cstring>
#include <new>

#include "app/win32/main_dialog.h"
#include "pgp/error_codes.h"
#include "pgp/win32/error_reporter.h"
#include "pgp/win32/language_file.h"
#include "pgp/win32/pgp_config_file.h"
#include "pgp/win32/text_file.h"
#include "procedures/default_user_suffix.h"
#include "procedures/report_cleanup.h"
#include "text/clipboard_kind.h"
#include "ui/clipboard.h"

bool CMainDialog::EnsureClipboardText() {
    if (ClipboardClass == ClipUnknown || (ClipboardText.empty() && ClipboardClass != ClipNoText))
        return ReadClipboard();
    return true;
}

bool CMainDialog::ReadResultFile(const std::string& path, const std::string& openTag, int readTag, bool readWrite,
                                 std::string& text, bool hide) {
    text.clear();
    if (hide) HideFile(path);
    DWORD access = GENERIC_READ | (readWrite ? GENERIC_WRITE : 0);
    HANDLE file = ::CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ReportError(ERR_FILE_OPEN, openTag);
        return false;
    }
    DWORD high = 0;
    DWORD length = ::GetFileSize(file, &high);
    std::string buffer;
    bool allocated = false;
    // A result larger than the address space can hold is a memory failure like any other.
    if (length != INVALID_FILE_SIZE && high == 0 && length < 0x7FFFFFFF) {
        try {
            buffer.assign(static_cast<size_t>(length) + 1, '\0');
            allocated = true;
        } catch (const std::bad_alloc&) {
        }
    }
    if (!allocated) {
        ::CloseHandle(file);
        ReportError(ERR_MEMORY);
        return false;
    }
    size_t done = 0;
    while (done < length) {
        DWORD part = static_cast<DWORD>(length - done > 0x100000 ? 0x100000 : length - done);
        DWORD got = 0;
        if (!::ReadFile(file, &buffer[done], part, &got, nullptr)) {
            // A part of PGP's output is no result: a cut key block, listing or message would
            // pass for the whole one.
            DWORD error = ::GetLastError();
            ::CloseHandle(file);
            ReportError(ERR_FILE_READ, FileErrorDetail(error, readTag));
            return false;
        }
        if (got == 0) break;  // the file got shorter since its size was taken
        done += got;
    }
    ::CloseHandle(file);
    // PGP's output is text: a NUL ends it.
    size_t end = std::strlen(buffer.c_str());
    try {
        text.assign(buffer.data(), end);
    } catch (const std::bad_alloc&) {
        ReportError(ERR_MEMORY);
        return false;
    }
    return true;
}

bool CMainDialog::PutClipboardText(const std::string& text, bool keepOutOfHistory) {
    const char* tag = nullptr;
    bool lockFailed = false;
    HGLOBAL block = MakeTextBlock(text, &lockFailed);
    CClipboard clipboard;
    if (!block) {
        tag = lockFailed ? "E6" : "E7";
    } else if (!clipboard.Open(m_hWnd)) {
        DWORD error = ::GetLastError();
        ::GlobalFree(block);
        ::SetLastError(error);
        tag = "E4";
    } else {
        clipboard.Empty();
        if (!clipboard.SetTextBlock(block)) tag = "E5";
        else if (keepOutOfHistory) clipboard.KeepOutOfHistory();
    }
    if (!tag) return true;
    // The clipboard is closed before the message, as the system's error number has been kept.
    DWORD error = ::GetLastError();
    clipboard.Close();
    ::SetLastError(error);
    ReportError(ERR_CLIPBOARD, tag);
    return false;
}

std::string CMainDialog::PgpLanguage() {
    std::string language;
    CPgpConfigFile config(ConfigFilePath);
    if (ConfigFilePath.empty() || !config.Get("Language", language) || language.empty()) language = "en";
    return language;
}

std::string CMainDialog::PgpMessageFragment(const char* message, const std::string& language) {
    // PGP prints its messages in the user's language; look for the longest fixed piece.
    std::string fragment = message;
    CLanguageFile(PGPPath + "language.txt").FindTranslatedFragment(fragment, language);
    return fragment;
}

bool CMainDialog::CleanReport(const std::string& output, int mode, std::string& report) {
    ReportMode reportMode = static_cast<ReportMode>(mode);
    ReportFragments fragments;
    if (reportMode != ReportDetached) {
        std::string language = PgpLanguage();
        if (reportMode == ReportDecrypt) {
            fragments.fileHasSignature = PgpMessageFragment(kFileHasSignatureMessage, language);
            // Without the signature message there is no report, and the second look-up is spared.
            if (fragments.fileHasSignature.empty() || output.find(fragments.fileHasSignature) == std::string::npos) {
                report.clear();
                return false;
            }
        }
        fragments.plaintextFileName = PgpMessageFragment(kPlaintextFileNameMessage, language);
    }
    std::optional<std::string> cleaned = ::CleanReport(output, reportMode, fragments);
    if (!cleaned) {
        report.clear();
        return false;
    }
    report = std::move(*cleaned);
    return true;
}

std::string CMainDialog::DefaultUserSuffix(const std::string& recipients) {
    return ::DefaultUserSuffix(recipients, DefaultUserAvailable != 0, EncryptToDefaultUser != 0, DefaultUserID);
}
