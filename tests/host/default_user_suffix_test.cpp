/*
 * Runs a table of recipient lists through DefaultUserSuffix and checks the text that adds the
 * default user to the recipients. The result is either empty or one blank followed by the default
 * user exactly as passed in, so it can be appended to the list as it stands.
 */
#include "procedures/default_user_suffix.h"

#include <gtest/gtest.h>

namespace {

struct SuffixCase {
    const char* name;
    std::string recipients;
    // False switches the default user off even when defaultUser holds a text: that row passes a
    // filled ID and still expects an empty suffix.
    bool available;
    bool encryptToDefault;
    std::string defaultUser;
    std::string suffix;
};

TEST(DefaultUserSuffix, Table)
{
    // The quotes belong to the value and take part in the comparison, which is why an unquoted key
    // ID in the recipients does not count as the quoted one.
    const std::string alice = "\"Alice Admin\"";
    const SuffixCase cases[] = {
        {"appended", "\"Bob Second\"", true, true, alice, " \"Alice Admin\""},
        {"appended to several", "\"Bob\" \"Carol\" 0x61538389", true, true, alice,
         " \"Alice Admin\""},
        {"already a recipient", "\"Bob\" \"Alice Admin\"", true, true, alice, ""},
        {"setting off adds nothing", "\"Bob Second\"", true, false, alice, ""},
        {"no default user", "\"Bob Second\"", false, true, alice, ""},
        {"comparison is case-sensitive", "\"alice admin\"", true, true, alice,
         " \"Alice Admin\""},
        // Another user whose ID only begins like the default user's is a different key.
        {"a longer user ID is someone else", "\"Alice Admin Work\"", true, true, alice,
         " \"Alice Admin\""},
        {"key ID form", "\"0x40B7B329\"", true, true, "\"0x40B7B329\"", ""},
        {"unquoted group member is not the quoted default", "0x40B7B329", true, true,
         "\"0x40B7B329\"", " \"0x40B7B329\""},
        {"empty default user ID adds nothing", "\"Bob\"", true, true, "\"\"", ""},
    };
    for (const SuffixCase& c : cases)
        EXPECT_EQ(DefaultUserSuffix(c.recipients, c.available, c.encryptToDefault,
                                    c.defaultUser),
                  c.suffix)
            << c.name;
}

} // namespace
