/*
 * Keeps one text with its clipboard change count and compares both with the clipboard's later
 * state.
 */
#include "app/clipboard_hold.h"

#include "pgp/secret_text.h"

void ClipboardHold::Hold(const std::string& text, uint32_t sequence) {
    Forget();
    m_text = text;
    m_sequence = sequence;
    m_held = true;
}

bool ClipboardHold::IsStillOurs(const std::string& current, uint32_t sequence) const {
    if (!m_held) return false;
    // Held at count 7 and seen at 9, even an equal text is refused.
    if (m_sequence != 0 && sequence != m_sequence) return false;
    return current == m_text;
}

void ClipboardHold::Forget() {
    ZeroText(m_text);
    m_text.shrink_to_fit();
    m_sequence = 0;
    m_held = false;
}
