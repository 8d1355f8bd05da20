// Access keys of every window the resource scripts define: each menu item, each button, check box
// and radio button, and each label that leads to an edit, combo or list carries exactly one "&",
// and no two share a key within one dialog or one menu level. OK and Cancel are reached with Enter
// and Escape and need none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/clipboard_actions.h"
#include "text/clipboard_kind.h"

namespace {

// Keys of a text: "&x" marks x, "&&" is a plain ampersand.
std::string AccessKeys(const std::string& text) {
    // After each "&" the loop also steps over the character behind it, so the second half of "&&"
    // never starts a mark of its own: "&Fish && chips" gives "f" and no more. A "&" at the very
    // end marks nothing. Keys are lowered, so "&F" and "&f" clash.
    std::string keys;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&' || i + 1 >= text.size()) continue;
        if (text[i + 1] != '&') keys += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
        ++i;
    }
    return keys;
}

// "\r" counts as white space because the scripts are read in binary and getline leaves it at the
// end of a CRLF line; with it, a line "END\r" would not equal "END". A text of nothing but blanks
// must return before substr, which throws when it starts at npos.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The comma ends a word too. Without a blank or comma find_first_of gives npos, and the whole line
// is the word.
std::string FirstWord(const std::string& line) {
    std::string t = Trim(line);
    return t.substr(0, t.find_first_of(" \t,"));
}

// The first quoted string of a line ("" inside it is one quote); false when there is none.
bool QuotedText(const std::string& line, std::string& text) {
    size_t open = line.find('"');
    if (open == std::string::npos) return false;
    text.clear();
    for (size_t i = open + 1; i < line.size(); ++i) {
        if (line[i] != '"') {
            text += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
            // A doubled quote adds one quote and skips both, so "a ""b""" inside its outer quotes
            // reads as a "b". A text that is never closed returns false but leaves what was read
            // in text.
            text += '"';
            ++i;
        } else {
            return true;
        }
    }
    return false;
}

// needsKey only demands that there is exactly one key. The keys of an entry that needs none still
// take part in the search for clashes.
struct Entry {
    std::string text;
    bool needsKey;
};

// One window's worth of texts: a dialog, or one level of a menu.
struct Window {
    std::string name;
    std::vector<Entry> entries;
};

// Each word here, in kLabels and in kInputs must also stand in kDialogWords: Dialog takes a line
// that starts with another word for the rest of the control above and skips it.
const std::set<std::string> kButtons = {"PUSHBUTTON", "DEFPUSHBUTTON", "CHECKBOX",    "AUTOCHECKBOX",
                                        "RADIOBUTTON", "AUTORADIOBUTTON", "STATE3", "AUTO3STATE"};
const std::set<std::string> kLabels = {"LTEXT", "RTEXT", "CTEXT"};
const std::set<std::string> kInputs = {"EDITTEXT", "COMBOBOX", "LISTBOX"};
const std::set<std::string> kDialogWords = {"PUSHBUTTON", "DEFPUSHBUTTON", "CHECKBOX", "AUTOCHECKBOX", "RADIOBUTTON",
                                            "AUTORADIOBUTTON", "STATE3", "AUTO3STATE", "LTEXT", "RTEXT", "CTEXT",
                                            "EDITTEXT", "COMBOBOX", "LISTBOX", "GROUPBOX", "ICON", "CONTROL"};

// A CONTROL line is told by its window class, which must stand on the same line as the word
// CONTROL.
bool IsInput(const std::string& word, const std::string& line) {
    if (kInputs.count(word)) return true;
    return word == "CONTROL" && (line.find("SysListView32") != std::string::npos ||
                                 line.find("HOTKEY_CLASS") != std::string::npos ||
                                 line.find("msctls_hotkey32") != std::string::npos);
}

// Holds the script as trimmed lines and one position, m_at, that only moves forward. Windows finds
// a header and hands over to Dialog or MenuLevel, which read on from there and leave m_at behind
// the END of their block. As nothing resets m_at, a second call of Windows finds nothing.
class RcReader {
public:
    explicit RcReader(const std::string& text) {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            std::string t = Trim(line);
            // Preprocessor lines go but the lines between them stay, so both branches of an #if
            // would be read.
            if (t.empty() || t.rfind("//", 0) == 0 || t[0] == '#') continue;
            m_lines.push_back(t);
        }
    }

    std::vector<Window> Windows() {
        std::vector<Window> windows;
        while (m_at < m_lines.size()) {
            // The type is the second word of a header, as in "IDD_X DIALOGEX 0, 0, 10, 10". The
            // position is already past the header when the block is read.
            std::istringstream words(m_lines[m_at++]);
            std::string name, kind;
            words >> name >> kind;
            if (kind == "DIALOG" || kind == "DIALOGEX") {
                windows.push_back(Dialog(name));
            } else if (kind == "MENU" || kind == "MENUEX") {
                SkipTo("BEGIN");
                MenuLevel(name, windows);
            }
        }
        return windows;
    }

private:
    void SkipTo(const std::string& word) {
        while (m_at < m_lines.size() && m_lines[m_at] != word) ++m_at;
        // Leaves the position behind the line found. When there is no such line it ends at size +
        // 1, so loops over m_at must test with "<", not "!=".
        ++m_at;
    }

    Window Dialog(const std::string& name) {
        Window dialog{name, {}};
        SkipTo("BEGIN");
        bool labelWaits = false;   // the last control was a label with a visible text
        for (; m_at < m_lines.size() && m_lines[m_at] != "END"; ++m_at) {
            const std::string& line = m_lines[m_at];
            std::string word = FirstWord(line);
            // This must come before labelWaits is cleared, or a label that runs over two lines
            // would lose its tie to the input below it.
            if (!kDialogWords.count(word)) continue;   // a control's continued line
            // back() is that label: labelWaits is set only right after a push and cleared by the
            // next control, so nothing was added in between. Any other control between label and
            // input breaks the tie.
            if (labelWaits && IsInput(word, line)) dialog.entries.back().needsKey = true;
            labelWaits = false;
            std::string text;
            if (!QuotedText(line, text) || text.empty()) continue;
            if (kButtons.count(word)) {
                dialog.entries.push_back({text, text != "OK" && text != "Cancel"});
            } else if (kLabels.count(word) && line.find("SS_NOPREFIX") == std::string::npos) {
                // With SS_NOPREFIX Windows draws "&" as a plain character, so such a label has no
                // access key and is left out. Other labels start without the need for a key and
                // get it only when an input follows.
                dialog.entries.push_back({text, false});
                labelWaits = true;
            }
        }
        ++m_at;
        return dialog;
    }

    // Reads the items up to the level's END; pop-ups named "_..." only hold the shown menu.
    void MenuLevel(const std::string& name, std::vector<Window>& windows) {
        Window level{name, {}};
        while (m_at < m_lines.size() && m_lines[m_at] != "END") {
            const std::string& line = m_lines[m_at++];
            std::string word = FirstWord(line), text;
            if (line.find("SEPARATOR") != std::string::npos || !QuotedText(line, text)) continue;
            if (word == "MENUITEM" || word == "POPUP") level.entries.push_back({text, text[0] != '_'});
            if (word == "POPUP") {
                SkipTo("BEGIN");
                // The inner call reads up to its own END, so this loop goes on with the item after
                // the pop-up. The path keeps the text as written, "&" included, as in
                // "IDM_POPUP/_POPUP_/&File".
                MenuLevel(name + "/" + text, windows);
            }
        }
        ++m_at;
        // A level is added after the levels inside it, so the deepest comes first. Callers look
        // windows up by name and don't depend on the order.
        windows.push_back(level);
    }

    std::vector<std::string> m_lines;
    size_t m_at = 0;
};

// "" when the window's keys are sound, else what is wrong.
std::string Problems(const Window& window) {
    std::string problems;
    // Maps each key to the first text that used it. Later texts are reported against that first
    // one: after "&Fish && chips" has taken 'f', "&Fetch" is named first in the message and "&Fish
    // && chips" second.
    std::map<char, std::string> taken;
    for (const Entry& entry : window.entries) {
        std::string keys = AccessKeys(entry.text);
        if (entry.needsKey && keys.size() != 1) problems += "\"" + entry.text + "\" needs one access key; ";
        for (char key : keys) {
            if (taken.count(key))
                problems += "\"" + entry.text + "\" and \"" + taken[key] + "\" share '" + key + "'; ";
            else
                taken[key] = entry.text;
        }
    }
    return problems;
}

// A file that can't be opened gives an empty text, and so no windows.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::map<std::string, Window> ResourceWindows() {
    std::map<std::string, Window> all;
    for (const auto& file : std::filesystem::directory_iterator(std::string(CORVANE_SOURCE_DIR) + "/resources")) {
        if (file.path().extension() != ".rc") continue;
        // Windows returns its vector by value, so the loop keeps it alive although the reader
        // itself is gone after this expression.
        for (Window& w : RcReader(ReadFile(file.path().string())).Windows()) {
            w.name = file.path().filename().string() + ": " + w.name;
            // The file name in front keeps equal window names of two scripts apart; within one
            // script the later of two equal names would replace the earlier.
            all[w.name] = w;
        }
    }
    return all;
}

}  // namespace

TEST(AccessKeys, TheCheckFindsAMissingAndASharedKey) {
    // "Name:" leads to an edit and lacks a key, while "Just words" is followed by a check box and
    // needs none. "&Open" and "&Open too" share a letter but lie on different levels, so they
    // don't clash.
    const char* rc =
        "IDD_X DIALOGEX 0, 0, 10, 10\n"
        "BEGIN\n"
        "    LTEXT \"Name:\", -1, 0, 0, 1, 1\n"
        "    EDITTEXT 1, 0, 0, 1, 1\n"
        "    LTEXT \"Just words\", -1, 0, 0, 1, 1\n"
        "    AUTOCHECKBOX \"&Fish && chips\", 2, 0, 0, 1, 1\n"
        "    PUSHBUTTON \"&Fetch\", 3, 0, 0, 1, 1\n"
        "    DEFPUSHBUTTON \"OK\", 1, 0, 0, 1, 1\n"
        "END\n"
        "IDM_X MENU\n"
        "BEGIN\n"
        "    POPUP \"_HOLDER_\"\n"
        "    BEGIN\n"
        "        MENUITEM \"&Open\", 10\n"
        "        MENUITEM SEPARATOR\n"
        "        POPUP \"More\"\n"
        "        BEGIN\n"
        "            MENUITEM \"&Open too\", 11\n"
        "        END\n"
        "    END\n"
        "END\n";
    std::vector<Window> windows = RcReader(rc).Windows();
    std::map<std::string, std::string> problems;
    for (const Window& w : windows) problems[w.name] = Problems(w);
    EXPECT_EQ(problems, (std::map<std::string, std::string>{
                            {"IDD_X", "\"Name:\" needs one access key; \"&Fetch\" and \"&Fish && chips\" share 'f'; "},
                            {"IDM_X", ""},
                            {"IDM_X/_HOLDER_", "\"More\" needs one access key; "},
                            {"IDM_X/_HOLDER_/More", ""}}));
}

TEST(AccessKeys, EveryDialogAndMenuLevelOfTheProgramsHasOneUniqueKeyPerItem) {
    std::map<std::string, Window> windows = ResourceWindows();
    // Without these names the test would also pass if the reader found no windows at all, since
    // the loop below would have nothing to check.
    for (const char* expected : {"main_window.rc: IDM_POPUP/_POPUP_/&File", "key_windows.rc: IDD_GROUP",
                                 "options_sheet.rc: IDD_OPTIONS_KEYS", "setup.rc: IDD_INSTALL"})
        EXPECT_TRUE(windows.count(expected)) << expected << " not read";
    for (const auto& [name, window] : windows) EXPECT_EQ(Problems(window), "") << name;
}

// The taskbar menu ends with the items for what the clipboard holds.
TEST(AccessKeys, TheTaskbarMenuKeepsItsKeysUniqueWithEveryClipboardItem) {
    std::map<std::string, Window> windows = ResourceWindows();
    const std::string top = "main_window.rc: IDM_TASKBAR/_TASKBAR_";
    ASSERT_TRUE(windows.count(top));
    for (int kind : {ClipNoText, ClipPlain, ClipEncrypted, ClipSigned}) {
        for (unsigned defaultOnPlain : {0u, 1u, 2u}) {
            // A fresh copy for each round; items added to the map's own window would pile up and
            // clash with those of the next round.
            Window menu = windows[top];
            for (const TrayMenuItem& item : ClipboardMenuItems(kind, defaultOnPlain).items)
                menu.entries.push_back({item.text, true});
            EXPECT_EQ(Problems(menu), "") << "clipboard class " << kind;
        }
    }
}
