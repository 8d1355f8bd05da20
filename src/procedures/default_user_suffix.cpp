/*
 * Decides whether the default user is appended to the recipients, giving either a ready suffix or
 * an empty text.
 */
#include "procedures/default_user_suffix.h"

std::string DefaultUserSuffix(const std::string& recipients, bool defaultUserAvailable,
                              bool encryptToDefaultUser, const std::string& defaultUserId)
{
    if (!defaultUserAvailable || !encryptToDefaultUser)
        return std::string();

    std::string bare = defaultUserId;
    // One quote is taken from each end, so an ID that is just a pair of quotes counts as empty.
    if (!bare.empty() && bare.front() == '"')
        bare.erase(0, 1);
    if (!bare.empty() && bare.back() == '"')
        bare.pop_back();
    if (bare.empty())
        return std::string();

    // Searching with both quotes keeps "ab" from matching "abc".
    if (recipients.find('"' + bare + '"') != std::string::npos)
        return std::string();
    return ' ' + defaultUserId;
}
