// The extension rule of dropped files and the folder their procedure works in.
#include <gtest/gtest.h>

#include "app/dropped_file.h"

namespace {

struct ExtensionCase {
    const char* path;
    const char* extension;
    DropAction action;
};

const ExtensionCase kExtensions[] = {
    {"C:\\mail\\letter.pgp", "pgp", DropAction::Decrypt},
    {"C:\\mail\\LETTER.PGP", "PGP", DropAction::Decrypt},
    {"C:\\mail\\Keys.Asc", "Asc", DropAction::KeysOrDecrypt},
    {"C:\\src\\archive.tar.gz", "gz", DropAction::Encrypt},
    {"C:\\mail\\letter.pgp.txt", "txt", DropAction::Encrypt},
    {"C:\\mail\\notes.", "", DropAction::Encrypt},
    {"C:\\mail\\.pgp", "pgp", DropAction::Decrypt},
    // No extension: the text after a dot in a folder name holds a backslash.
    {"C:\\my.docs\\README", "docs\\README", DropAction::InvalidName},
    // No dot at all: the whole path, with its colon and backslashes.
    {"C:\\mail\\README", "C:\\mail\\README", DropAction::InvalidName},
    {"C:\\odd.a/b", "a/b", DropAction::InvalidName},
    {"C:\\odd.a*", "a*", DropAction::InvalidName},
    {"C:\\odd.a?", "a?", DropAction::InvalidName},
    {"C:\\odd.a\"", "a\"", DropAction::InvalidName},
    {"C:\\odd.<a>", "<a>", DropAction::InvalidName},
    {"C:\\odd.a|b", "a|b", DropAction::InvalidName},
    {"C:\\odd.a:stream", "a:stream", DropAction::InvalidName},
    {"C:\\odd.pgp%x", "pgp%x", DropAction::Encrypt},
};

TEST(DroppedFile, ExtensionDecidesTheAction) {
    for (const ExtensionCase& c : kExtensions) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DropExtension(c.path), c.extension);
        EXPECT_EQ(DropActionFor(c.path), c.action);
    }
}

TEST(DroppedFile, FolderIsThePathBeforeItsLastBackslashAndARootKeepsIt) {
    EXPECT_EQ(DropFolder("C:\\my.docs\\sub\\letter.pgp"), "C:\\my.docs\\sub");
    EXPECT_EQ(DropFolder("C:\\letter.pgp"), "C:\\");
    EXPECT_EQ(DropFolder("\\\\server\\share\\letter.pgp"), "\\\\server\\share");
    EXPECT_EQ(DropFolder("letter.pgp"), "");
}

}  // namespace
