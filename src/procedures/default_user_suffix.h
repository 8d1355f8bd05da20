// The default user added to the recipients of an encryption, so that the sender can read the
// message too.
#pragma once

#include <string>

// Returns a blank and defaultUserId (which carries its double quotes, as the settings keep it)
// when the default user is available, encrypting to it is on, and it is not already among the
// recipients; otherwise an empty text. Already among the recipients means the same quoted
// user ID appears in the recipient text: a recipient whose user ID merely begins with the
// default user's text is another key and does not count.
std::string DefaultUserSuffix(const std::string& recipients, bool defaultUserAvailable,
                              bool encryptToDefaultUser, const std::string& defaultUserId);
