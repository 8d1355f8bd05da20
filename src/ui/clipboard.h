// The system clipboard, held open for the life of the object (or until Close).
#pragma once

#include <windows.h>

#include <string>

class CClipboard {
public:
    CClipboard() : m_open(false) {}
    ~CClipboard() { Close(); }
    CClipboard(const CClipboard&) = delete;
    CClipboard& operator=(const CClipboard&) = delete;

    bool Open(HWND owner);
    void Close();
    bool IsOpen() const { return m_open; }
    bool Empty();
    // Replaces the contents with the text as plain text. False: nothing was handed over and the
    // memory is released again.
    bool SetText(const std::string& text);
    // The plain text up to its first NUL; never reads past the data block, so a text without
    // its NUL is cut at the block's end. False when there is none or it cannot be locked.
    bool GetText(std::string& text);

    static bool HasText() { return ::IsClipboardFormatAvailable(CF_TEXT) != FALSE; }

private:
    bool m_open;
};

// Opens, empties, puts the text and closes: false when any step fails.
bool PutClipboardPlainText(HWND owner, const std::string& text);
