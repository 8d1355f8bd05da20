/*
 * Checks how a message is looked up in the text of a PGP language catalogue, and how a fixed piece
 * is then cut from the message or its translation. A lookup takes the whole catalogue as one
 * string, finds the quoted message and reads the language line of that same entry. The translation
 * goes on to the fragment cutter, which drops line breaks and a placeholder. The real catalogues
 * come from the fixtures folder; the other tests carry their content with them and share no state.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "pgp/language_text.h"

namespace {

const char kPlaintext[] = "Plaintext filename: %s";
const char kSignature[] = "File has signature.  Public key is required to check signature.";

// A file that cannot be opened leaves the stream failed and gives an empty string, which the
// caller takes as "not available". Binary mode keeps the CR LF line ends of the DOS catalogue.
std::string ReadFixture(const std::string& relative) {
    std::ifstream in(std::string(CORVANE_FIXTURES) + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return in ? s.str() : std::string();
}

// The non-ASCII letters are hex escapes, and a literal is split where the next letter is itself a
// hex digit: in "\xfa" "blica" the "b" would otherwise join the escape.
struct RealCase {
    const char* language;
    const char* message;
    const char* fragment;   // null: no translation
};

// ISO-8859-1 bytes as they stand in the file.
const RealCase kRealCases[] = {
    {"de", kPlaintext, "Dateiname des Klartextes: "},
    {"es", kPlaintext, "Nombre del fichero normal: "},
    {"fr", kPlaintext, "Nom du fichier en clair: "},
    // The German translation goes on in a continuation line; its first line serves.
    {"de", kSignature, "Diese Datei tr\xe4gt eine Unterschrift."},
    {"es", kSignature, "El fichero tiene firma. Se necesita la clave p\xfa" "blica para comprobarla."},
    {"fr", kSignature, "Ce fichier est sign\xe9. Une clef publique est n\xe9" "cessaire pour sa v\xe9rification."},
    {"it", kPlaintext, nullptr},
    {"de", "No such message anywhere", nullptr},
};

TEST(LanguageText, RealCatalogues) {
    for (const char* file : {"pgp263/dist/unix/language.txt", "pgp263/dist/dos/LANGUAGE.TXT"}) {
        std::string content = ReadFixture(file);
        // The skip returns from the test at once, so a missing first catalogue leaves the second
        // one unread too.
        if (content.empty()) GTEST_SKIP() << "fixture " << file << " not available";
        for (const RealCase& c : kRealCases) {
            SCOPED_TRACE(std::string(file) + " " + c.language + " " + c.message);
            std::string translation;
            bool found = LookupTranslation(content, translation, c.language, c.message);
            // Stops the test on a mismatch, because a null fragment must not reach the string
            // comparison below.
            ASSERT_EQ(found, c.fragment != nullptr);
            if (found) EXPECT_EQ(TranslatedFragment(translation), c.fragment);
        }
    }
}

TEST(LanguageText, LookupTrimsAndUnquotes) {
    std::string out;
    // Blanks go on both sides of the quotes: those around the quoted text and those just inside
    // it.
    ASSERT_TRUE(LookupTranslation("\"Hello %s\"\r\nde:   \" Hallo %s \"  \r\n", out, "de", "Hello %s"));
    EXPECT_EQ(out, "Hallo %s");
}

TEST(LanguageText, MarkerMustStartTheLine) {
    std::string out;
    EXPECT_FALSE(LookupTranslation("\"Hello\"\n de: \"Hallo\"\n", out, "de", "Hello"));
    // A failed lookup leaves the output string as it was, here empty.
    EXPECT_TRUE(out.empty());
}

TEST(LanguageText, MessageIsComparedExactly) {
    std::string out;
    EXPECT_FALSE(LookupTranslation("\"hello\"\nde: \"Hallo\"\n", out, "de", "Hello"));
}

TEST(LanguageText, LastLineWithoutLineEndIsExamined) {
    std::string out;
    EXPECT_TRUE(LookupTranslation("\"Hello\"\nde: \"Hallo\"", out, "de", "Hello"));
    EXPECT_EQ(out, "Hallo");
    EXPECT_FALSE(LookupTranslation("\"Hello\"\nde: \"Hallo\"", out, "fr", "Hello"));
}

// A message without the requested translation must not borrow the next message's one.
TEST(LanguageText, MissingTranslationIsNotTakenFromNextEntry) {
    // "One" has no French line, so a search that ran past the blank line would wrongly answer
    // "Deux".
    const char content[] = "\"One\"\nde: \"Eins\"\n\n\"Two\"\nde: \"Zwei\"\nfr: \"Deux\"\n";
    std::string out;
    EXPECT_FALSE(LookupTranslation(content, out, "fr", "One"));
    EXPECT_TRUE(LookupTranslation(content, out, "fr", "Two"));
    EXPECT_EQ(out, "Deux");
}

struct CutCase {
    const char* in;
    const char* out;
};

TEST(LanguageText, EnglishFragment) {
    const CutCase cases[] = {
        {"Plaintext filename: %s", "Plaintext filename: "},
        {"%s: done", ": done"},
        {"ab%scd", "cd"},   // a tie keeps the part after
        {"no placeholder", "no placeholder"},
        {"ends with %", "ends with "},
        {"", ""},
    };
    // The longer side of the placeholder is kept: "Plaintext filename: " has 20 characters before
    // "%s" and none after it.
    for (const CutCase& c : cases) EXPECT_EQ(EnglishFragment(c.in), c.out) << c.in;
}

// The "\\n" here is a backslash and an "n", two characters as the catalogue writes them. The
// longest piece between such marks is chosen, then its first placeholder is cut.
TEST(LanguageText, TranslatedFragment) {
    const CutCase cases[] = {
        {"\\nDateiname des Klartextes: %s", "Dateiname des Klartextes: "},
        {"short\\nmuch longer part\\nx", "much longer part"},
        {"ab\\ncd", "cd"},
        {"trailing backslash \\", "trailing backslash "},
        {"\\", ""},
        {"%d of %d", " of %d"},   // only the first placeholder is cut
        {"plain", "plain"},
    };
    for (const CutCase& c : cases) EXPECT_EQ(TranslatedFragment(c.in), c.out) << c.in;
}

}  // namespace
