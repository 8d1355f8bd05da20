/*
 * Checks the text handling around file selection: splitting the buffer a file dialog returns,
 * splitting names typed by hand, counting the characters a selection needs, and building the
 * filter and the wipe list. One further test covers line breaks for display. The buffers hold NULs
 * inside the text, so lengths are passed along explicitly.
 */
#include "app/display_text.h"
#include "app/file_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& buffer) {
    return SplitSelectedFiles(buffer.data(), buffer.size());
}

// A single entry is a full path. With several entries the first is the folder, and each later one
// is joined to it in the order given.
TEST(FileSelection, SplitsWhatTheDialogReturns) {
    struct Case {
        // Needs an explicit length, because a string made from the bare literal would end at its
        // first NUL. In the first row 13 characters and two NULs make 15.
        std::string buffer;
        std::vector<std::string> paths;
    } cases[] = {
        {std::string("C:\\docs\\a.txt\0\0", 15), {"C:\\docs\\a.txt"}},
        {std::string("C:\\docs\0b.txt\0a.txt\0\0", 22), {"C:\\docs\\b.txt", "C:\\docs\\a.txt"}},
        {std::string("C:\\\0x\0y z.pgp\0\0", 15), {"C:\\x", "C:\\y z.pgp"}},  // root keeps one "\"
        {std::string("\0\0", 2), {}},
        {std::string(), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.buffer), c.paths) << c.buffer;
}

TEST(FileSelection, NeverReadsPastTheBuffer) {
    // A full buffer without its ending NULs (the sanitizer catches any read beyond it).
    std::vector<char> full(kFileNameBufferChars, 'x');
    full[10] = '\0';
    std::vector<std::string> paths = SplitSelectedFiles(full.data(), full.size());
    ASSERT_EQ(paths.size(), 1u);
    // The folder has 10 characters, the added backslash is one, and the name fills the buffer from
    // index 11 on: 10 + 1 + (size - 11) gives the buffer size again.
    EXPECT_EQ(paths[0].size(), kFileNameBufferChars);  // folder, "\\", the unended name
    EXPECT_EQ(paths[0].substr(0, 11), std::string(10, 'x') + "\\");  // folder "xxxxxxxxxx"
}

TEST(FileSelection, FilterAndWipeList) {
    // Each bar turns into a NUL and two more NULs are appended: 21 characters in, 23 out.
    EXPECT_EQ(FilterFromBars("All Files (*.*)|*.*||"), std::string("All Files (*.*)\0*.*\0\0\0\0", 23));
    // The bar closes each path, the last one included, rather than separating them.
    EXPECT_EQ(JoinWipeList({"C:\\a b\\x.txt", "C:\\y"}), "C:\\a b\\x.txt|C:\\y|");
    EXPECT_EQ(JoinWipeList({}), "");
}

TEST(DisplayText, LineBreaksBecomeCrLf) {
    // An existing CR LF stays one break and is not doubled, while a lone CR or a lone LF becomes a
    // full pair.
    EXPECT_EQ(WithCrLf("a\nb\r\nc\rd\n"), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(WithCrLf("\r\n\r\n"), "\r\n\r\n");
    EXPECT_EQ(WithCrLf(""), "");
}

}  // namespace

TEST(TypedFileNames, SplitAsTheDialogSplitsThem) {
    using Names = std::vector<std::string>;
    // Without quotes the whole text is one name, blanks included. Once there are quotes, only the
    // quoted parts count and text between them is dropped; an unclosed quote runs to the end.
    const std::vector<std::pair<std::string, Names>> cases = {
        {"", {}},
        {"letter.txt", {"letter.txt"}},
        {"my letter.txt", {"my letter.txt"}},
        {"\"a.txt\" \"b c.txt\"", {"a.txt", "b c.txt"}},
        {"\"a.txt\"\"b.txt\"", {"a.txt", "b.txt"}},
        {"junk \"a.txt\" more \"b.txt\" ", {"a.txt", "b.txt"}},
        {"\"a.txt\" \"unclosed", {"a.txt", "unclosed"}},
        {"\"\"", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(TypedFileNames(c.first), c.second) << c.first;
}

TEST(SelectionChars, CountsTheAnswerOfTheDialogWithItsNuls) {
    // Each text counts with its NUL, plus one NUL that ends the list: "C:\w" takes 5, the names 6
    // and 7, so 19 in all.
    EXPECT_EQ(SelectionChars("C:\\w", {"a.txt", "bb.txt"}), 5u + 6u + 7u + 1u);
    // 250 names of 80 characters do not fit the 18,200 characters of the buffer, whatever the folder.
    std::vector<std::string> names(250, std::string(80, 'n'));
    // The names alone take 250 * 81 = 20,250 characters.
    EXPECT_GT(SelectionChars("C:\\", names), kFileNameBufferChars);
    // Here 201 for the folder, 200 * 81 = 16,200 for the names and 1 for the ending NUL make
    // 16,402, which fits.
    EXPECT_LE(SelectionChars(std::string(200, 'f'), std::vector<std::string>(200, std::string(80, 'n'))),
              kFileNameBufferChars);
}
