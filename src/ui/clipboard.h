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
    // Hands the block to the clipboard as plain text. False: the clipboard did not take it, and
    // the block has been freed (the system's error number is kept).
    bool SetTextBlock(HGLOBAL block);

    // Asks clipboard history, cloud sync and clipboard managers to leave the current contents
    // alone (for decrypted text). Best effort: a system without these formats ignores them.
    void KeepOutOfHistory();

    enum class ReadResult { Ok, NoData, NotLocked, NoMemory };
    // The plain text up to its first NUL; never reads past the data block, so a text without
    // its NUL is cut at the block's end.
    ReadResult ReadText(std::string& text);
    bool GetText(std::string& text) { return ReadText(text) == ReadResult::Ok; }

    static bool HasText() { return ::IsClipboardFormatAvailable(CF_TEXT) != FALSE; }
    // Whether the clipboard's owner, when another thread's live window, answers a message within
    // the time; an owner that is gone or cannot be reached is not silent. Text it only promised
    // is rendered by that owner on request, so a reader would wait for an owner that stopped
    // answering for as long as it stays silent.
    static bool OwnerAnswers(unsigned timeoutMs);
    // Whether the clipboard's owner is a window that still exists.
    static bool OwnerAlive() {
        HWND owner = ::GetClipboardOwner();
        return owner && ::IsWindow(owner);
    }

private:
    bool m_open;
};

// Shareable movable memory holding the text and its NUL, ready for the clipboard. Null when it
// cannot be had, or (lockFailed set) cannot be locked; the system's error number is kept.
HGLOBAL MakeTextBlock(const std::string& text, bool* lockFailed = nullptr);

// Opens, empties, puts the text and closes: false when any step fails.
bool PutClipboardPlainText(HWND owner, const std::string& text);
