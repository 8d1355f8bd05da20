#include "pgp/pgp_folder_choice.h"

#include <gtest/gtest.h>

namespace {

// A folder is taken only as a full path holding pgp.exe; a relative one is refused even when a
// pgp.exe is found through it (the current folder changes with every drop and default folder).
TEST(PgpFolderChoice, OnlyAFullPathHoldingPgpIsTaken) {
    struct Case {
        const char* folder;
        bool holdsPgp;
        const char* problem;
    } cases[] = {
        {"C:\\PGP", true, ""},
        {"c:\\pgp\\", true, ""},
        {"\\\\server\\tools\\pgp", true, ""},
        {"C:\\Empty", false, "There is no pgp.exe in\nC:\\Empty\n\nPlease choose the folder that holds pgp.exe"},
        {"pgp", true, "Corvane runs PGP only by a full path, and this is none:\npgp\n\nPlease choose the folder that holds pgp.exe"},
        {"C:pgp", true, "Corvane runs PGP only by a full path, and this is none:\nC:pgp\n\nPlease choose the folder that holds pgp.exe"},
        {"\\pgp", true, "Corvane runs PGP only by a full path, and this is none:\n\\pgp\n\nPlease choose the folder that holds pgp.exe"},
        {"", false, "Corvane runs PGP only by a full path, and this is none:\n\n\nPlease choose the folder that holds pgp.exe"},
    };
    for (const Case& c : cases) EXPECT_EQ(PgpFolderChoiceProblem(c.folder, c.holdsPgp), c.problem) << c.folder;
}

}  // namespace
