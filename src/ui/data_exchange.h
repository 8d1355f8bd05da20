// Moves values between a dialog's controls and the fields behind them, in either direction.
// When saving, a field that fails its check is reported, gets the focus, and stops the rest.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class CDataExchange {
public:
    CDataExchange(HWND dialog, bool save) : save(save), m_dialog(dialog), m_failed(false) {}

    const bool save;
    bool Failed() const { return m_failed; }

    void Check(int id, int& flag);                    // check box: ticked is 1
    void Text(int id, std::string& text);
    // A whole number from low to high.
    void Number(int id, uint32_t& value, long long low, long long high);
    // Drop-down list by index; with nothing selected the value is kept.
    void ComboIndex(int id, uint32_t& index);
    // Drop-down list by text; a text that is not in the list is added, so it is not lost.
    void ComboString(int id, std::string& text);

    // Reports the message (none when empty: the user has been asked already), puts the focus on
    // the control and ends the exchange.
    void Fail(int id, const std::string& message);

    static const char* messageCaption;

private:
    HWND m_dialog;
    bool m_failed;
};
