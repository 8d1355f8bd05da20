#include "wipe/wipe_list.h"

#include <cstdio>
#include <string>

// "a|b|" gives current "a" and leaves "b|"; the separator cannot occur in a Windows file name.
bool TakeNextPath(std::string& rest, std::string& current) {
    size_t bar = rest.find('|');
    if (bar == std::string::npos) return false;
    current = rest.substr(0, bar);
    rest.erase(0, bar + 1);
    return true;
}

// No paths give an empty list, which TakeNextPath refuses.
std::string MakeWipeList(const std::vector<std::string>& paths) {
    std::string list;
    for (const std::string& p : paths) list += p + "|";
    return list;
}

std::string WipeSummaryText(int count) {
    char text[96];
    std::snprintf(text, sizeof text, "%d file(s) wiped and deleted\nsuccessfully.", count);
    return text;
}

std::string WipeConfirmText(const std::vector<std::string>& paths) {
    if (paths.size() == 1) return "Wipe and delete " + paths[0] + "?\nIt cannot be recovered.";
    return "Wipe and delete " + std::to_string(paths.size()) + " files? They cannot be recovered.";
}
