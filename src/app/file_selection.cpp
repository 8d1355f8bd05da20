/*
 * Converts between the text forms used around a file dialog: a barred filter into NUL-separated
 * pieces, the dialog's answer or typed names into a list, and paths into one barred string. The
 * functions share no state and touch neither window nor disk. SelectionChars counts the same
 * layout that SplitSelectedFiles takes apart.
 */
#include "app/file_selection.h"

#include <cstring>

#include "common/path_text.h"

std::string FilterFromBars(const std::string& bars) {
    std::string filter = bars;
    for (char& c : filter)
        if (c == '|') c = '\0';
    // The dialog stops at the first empty piece; make sure the list is ended even without "||".
    filter.append(2, '\0');
    return filter;
}

std::vector<std::string> SplitSelectedFiles(const char* buffer, std::size_t size) {
    std::vector<std::string> pieces;
    std::size_t pos = 0;
    // An empty piece ends the list. Without a closing NUL the last piece simply runs up to size.
    while (pos < size && buffer[pos] != '\0') {
        const void* end = std::memchr(buffer + pos, '\0', size - pos);
        std::size_t len = end ? static_cast<std::size_t>(static_cast<const char*>(end) - (buffer + pos)) : size - pos;
        pieces.emplace_back(buffer + pos, len);
        pos += len + 1;
    }
    if (pieces.size() <= 1) return pieces;  // a single file comes as its full path

    std::string folder = WithTrailingBackslash(pieces.front());  // a drive's root already ends with one
    std::vector<std::string> paths;
    paths.reserve(pieces.size() - 1);
    // The pieces "C:\docs", "a.txt" and "b.txt" give two paths, "C:\docs\a.txt" and
    // "C:\docs\b.txt".
    for (std::size_t i = 1; i < pieces.size(); ++i) paths.push_back(folder + pieces[i]);
    return paths;
}

std::vector<std::string> TypedFileNames(const std::string& text) {
    std::vector<std::string> names;
    size_t pos = 0;
    for (;;) {
        size_t open = text.find('"', pos);
        if (open == std::string::npos) break;
        size_t close = text.find('"', open + 1);
        // An unclosed quote takes the rest of the text as its name.
        if (close == std::string::npos) close = text.size();
        names.push_back(text.substr(open + 1, close - open - 1));
        if (close == text.size()) break;
        pos = close + 1;
    }
    if (names.empty() && !text.empty()) names.push_back(text);
    return names;
}

std::size_t SelectionChars(const std::string& folder, const std::vector<std::string>& names) {
    // Folder "C:\a" with the name "b" needs 4 + 2 + 2 = 8 characters.
    std::size_t chars = folder.size() + 1 + 1;
    for (const std::string& name : names) chars += name.size() + 1;
    return chars;
}

std::string JoinWipeList(const std::vector<std::string>& paths) {
    std::string list;
    for (const std::string& p : paths) {
        list += p;
        list += '|';
    }
    return list;
}
