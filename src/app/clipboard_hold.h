// Decrypted text that Corvane put on the clipboard, held until the clipboard is cleared of it.
// The clipboard is emptied only while it still holds exactly that text, put there by that
// change: a text the user copied meanwhile, even the same one, is the user's own.
#pragma once

#include <cstdint>
#include <string>

class ClipboardHold {
public:
    ClipboardHold() = default;
    ~ClipboardHold() { Forget(); }
    ClipboardHold(const ClipboardHold&) = delete;
    ClipboardHold& operator=(const ClipboardHold&) = delete;

    // sequence: the clipboard's change count right after the text was put there (0 where the
    // system counts no changes; the text alone then decides).
    void Hold(const std::string& text, uint32_t sequence);
    bool Held() const { return m_held; }
    // Whether the clipboard, as it stands, is still the change that put the held text there.
    bool IsStillOurs(const std::string& current, uint32_t sequence) const;
    // The held copy is overwritten, then let go.
    void Forget();

private:
    std::string m_text;
    uint32_t m_sequence = 0;
    bool m_held = false;
};
