// RefreshPgpEnvironment on a PGP folder of its own: short lower-case paths, the configuration
// file naming Corvane's key rings, its error paths, and the SET lines of the batch file.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "app/win32/main_dialog.h"
#include "pgp/pgp_environment.h"
#include "pgp/win32/zone_data.h"
#include "settings_test_support.h"

namespace {

using namespace settings_test;

// Only A to Z and the space count, so accented capitals and tabs pass. An empty string gives
// false, which is why the tests check that a path is not empty before they rely on this.
bool HasUpperCaseOrBlank(const std::string& s) {
    for (char c : s)
        if ((c >= 'A' && c <= 'Z') || c == ' ') return true;
    return false;
}

// PGPPATH belongs to the whole process, so the fixture takes it away before a test and puts it
// back afterwards. Otherwise the user's own setting, or one made by an earlier test, would reach
// RefreshPgpEnvironment.
class RefreshEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        char saved[1024] = {};
        // The call returns 0 for an absent variable, so TearDown can tell "absent" from "set" and
        // delete the variable again instead of leaving an empty one.
        hadPgpPath = ::GetEnvironmentVariableA("PGPPATH", saved, sizeof saved) > 0;
        savedPgpPath = saved;
        ::SetEnvironmentVariableA("PGPPATH", nullptr);
        base = FreshShortFolder("refresh");
        // Capitals, blanks and more than eight characters: the short form of this name has to
        // differ from the name itself.
        folder = base + "\\PGP Folder With Blanks";
        ::CreateDirectoryA(folder.c_str(), nullptr);
        // Both possible configuration files go, so that each test decides which one exists. A file
        // that is not there makes the delete fail, which does not matter here.
        for (const char* name : {"config.txt", "pgp.ini", "pubring.pgp", "secring.pgp"})
            ::DeleteFileA((folder + "\\" + name).c_str());
        // Only an existing file has a short name, so the rings must be on disk. Their content is
        // never looked at.
        ASSERT_TRUE(WriteBytes(folder + "\\pubring.pgp", "ring"));
        ASSERT_TRUE(WriteBytes(folder + "\\secring.pgp", "ring"));
    }
    void TearDown() override { ::SetEnvironmentVariableA("PGPPATH", hadPgpPath ? savedPgpPath.c_str() : nullptr); }

    // The expected line comes from the same two functions on the running machine, so the tests
    // hold in any time zone. They show that the line is in the block, not that its zone text is
    // right.
    std::string ExpectedTzLine() { return "SET TZ=" + TimeZoneString(ReadZoneData()) + "\r\n"; }

    bool hadPgpPath = false;
    std::string savedPgpPath, base, folder;
    // Built together with the fixture, that is before SetUp removes PGPPATH.
    std::unique_ptr<CMainDialog> dialog{new CMainDialog};
    MessageCapture capture;
};

TEST_F(RefreshEnvironment, LongFolderBecomesShortAndConfigNamesTheRings) {
    // The commented PubRing and SecRing lines are to become live settings in their old places. The
    // BakRing line also names secring.pgp but must stay as it is, so lines have to be matched by
    // key and not by value.
    const std::string config =
        "# BakRing = \"a:\\secring.pgp\"\r\n"
        "Language = en\r\n"
        "# PubRing = \"a:\\pubring.pgp\"\r\n"
        "# SecRing = \"a:\\secring.pgp\"\r\n"
        "Verbose = 1\r\n";
    ASSERT_TRUE(WriteBytes(folder + "\\config.txt", config));
    dialog->PGPPath = folder;   // long, with blanks, no final backslash
    dialog->RefreshPgpEnvironment();

    // The text after << is evaluated only when the check fails, and then there is at least one
    // message, so index 0 exists.
    EXPECT_TRUE(capture.messages().empty()) << capture.messages()[0].text;
    const std::string& pgpPath = dialog->PGPPath;
    ASSERT_FALSE(pgpPath.empty());
    EXPECT_EQ(pgpPath.back(), '\\');
    EXPECT_FALSE(HasUpperCaseOrBlank(pgpPath)) << pgpPath;
    // Joined without a separator: this finds the file only if the short path keeps its final
    // backslash and still leads to the same folder.
    EXPECT_NE(::GetFileAttributesA((pgpPath + "config.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    // Unlike PGPPath, the configuration file's path keeps the long form it was given.
    EXPECT_EQ(dialog->ConfigFilePath, folder + "\\config.txt");
    EXPECT_FALSE(HasUpperCaseOrBlank(dialog->Pubring)) << dialog->Pubring;
    // rfind with position 0 looks at the start of the string only, so this is a test for a prefix.
    EXPECT_EQ(dialog->Pubring.rfind(pgpPath, 0), 0u) << dialog->Pubring;
    EXPECT_EQ(dialog->Secring.substr(pgpPath.size()), "secring.pgp");

    EXPECT_EQ(ReadBytes(folder + "\\config.txt"),
              "# BakRing = \"a:\\secring.pgp\"\r\n"
              "Language = en\r\n"
              "PubRing = \"" + dialog->Pubring + "\"\r\n"
              "SecRing = \"" + dialog->Secring + "\"\r\n"
              "Verbose = 1\r\n");

    EXPECT_EQ(dialog->EnvironmentBlock,
              "SET PGPPATH=" + pgpPath + "\r\n" + ExpectedTzLine());
}

TEST_F(RefreshEnvironment, LfOnlyConfigWithoutRingLinesGetsThemAppended) {
    ASSERT_TRUE(WriteBytes(folder + "\\config.txt", "Language = de\nArmor = on\n\n\n"));
    dialog->PGPPath = folder + "\\";
    dialog->Pubring = "C:\\Elsewhere\\Missing Ring.pgp";   // no such file: kept as it is
    dialog->RefreshPgpEnvironment();
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_EQ(dialog->Pubring, "C:\\Elsewhere\\Missing Ring.pgp");
    // The three line feeds at the end shrink to one CR LF before the new lines, while the break
    // after "Language = de" stays a bare LF. The missing ring is written with its capitals and
    // blank, having no short form.
    EXPECT_EQ(ReadBytes(folder + "\\config.txt"),
              "Language = de\nArmor = on\r\nPubRing = \"C:\\Elsewhere\\Missing Ring.pgp\"\r\n"
              "SecRing = \"" + dialog->Secring + "\"\r\n");
}

TEST_F(RefreshEnvironment, PgpIniServesWhenThereIsNoConfigTxt) {
    ASSERT_TRUE(WriteBytes(folder + "\\pgp.ini", "Language = en\r\n"));
    dialog->PGPPath = folder;
    dialog->RefreshPgpEnvironment();
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_EQ(dialog->ConfigFilePath, folder + "\\pgp.ini");
    EXPECT_NE(ReadBytes(folder + "\\pgp.ini").find("PubRing = \""), std::string::npos);
}

TEST_F(RefreshEnvironment, MissingConfigIsReportedAndTheBlockStillBuilt) {
    dialog->PGPPath = folder;
    dialog->RefreshPgpEnvironment();
    ASSERT_EQ(capture.messages().size(), 2u);
    // With neither file present the choice ends at pgp.ini, so this is the name reported. The file
    // error comes first, then the refresh adds its own message.
    EXPECT_EQ(capture.messages()[0].text, "File couldn't be opened.\n" + folder + "\\pgp.ini");
    EXPECT_EQ(capture.messages()[0].caption, "Corvane Error 004");
    EXPECT_EQ(capture.messages()[1].text, "Error reading PGP configuration file.\nE1");
    EXPECT_EQ(capture.messages()[1].caption, "Corvane Error 009");
    EXPECT_EQ(::GetFileAttributesA((folder + "\\pgp.ini").c_str()), INVALID_FILE_ATTRIBUTES) << "not created";
    // A prefix test again: the configuration error must not keep the PGPPATH line out of the
    // block.
    EXPECT_EQ(dialog->EnvironmentBlock.rfind("SET PGPPATH=" + dialog->PGPPath + "\r\n", 0), 0u);
}

TEST_F(RefreshEnvironment, UnwritableConfigIsReportedAndKept) {
    const std::string config = "PubRing = \"x\"\r\n";
    ASSERT_TRUE(WriteBytes(folder + "\\config.txt", config));
    // Sharing for reading only: others can still read the file, but opening it for writing fails
    // until the handle is closed.
    HANDLE holder = ::CreateFileA((folder + "\\config.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    dialog->PGPPath = folder;
    dialog->RefreshPgpEnvironment();
    ::CloseHandle(holder);
    ASSERT_EQ(capture.messages().size(), 2u);
    // The message names config.txt and not pgp.ini: a file that exists but cannot be written does
    // not make the refresh turn to the other name.
    EXPECT_EQ(capture.messages()[0].text, "File couldn't be opened.\n" + folder + "\\config.txt");
    EXPECT_EQ(capture.messages()[1].text, "Error reading PGP configuration file.\nE1");
    EXPECT_EQ(ReadBytes(folder + "\\config.txt"), config);
    EXPECT_FALSE(dialog->EnvironmentBlock.empty());
}

TEST_F(RefreshEnvironment, AFolderPathTooLongForPgpIsReported) {
    // Each part is eight lower-case letters, already a valid short name, so shortening cannot
    // help. Five parts with their backslashes add 5 * 9 = 45 characters to the base folder.
    std::string deep = base;
    for (const char* part : {"aaaaaaaa", "bbbbbbbb", "cccccccc", "dddddddd", "eeeeeeee"}) {
        // The conversion to std::string is needed because two plain C strings cannot be added.
        // CreateDirectory makes one level at a time, hence a call for each step.
        deep += std::string("\\") + part;
        ::CreateDirectoryA(deep.c_str(), nullptr);
    }
    ASSERT_TRUE(WriteBytes(deep + "\\config.txt", "Language = en\r\n"));
    dialog->PGPPath = deep;
    dialog->RefreshPgpEnvironment();
    // Guards the test itself: with a shorter path the message below would not be due.
    ASSERT_GT(dialog->PGPPath.size(), 50u) << dialog->PGPPath;
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].caption, "Corvane Error");
    EXPECT_NE(capture.messages()[0].text.find("too long for PGP:\n" + dialog->PGPPath + "\n"), std::string::npos)
        << capture.messages()[0].text;
}

TEST_F(RefreshEnvironment, PgpPathComesFromTheEnvironmentWhenUnset) {
    ASSERT_TRUE(WriteBytes(folder + "\\config.txt", "Language = en\r\n"));
    ::SetEnvironmentVariableA("PGPPATH", folder.c_str());
    // The dialog was built before the variable was set, so the refresh itself must read PGPPATH.
    dialog->RefreshPgpEnvironment();
    EXPECT_TRUE(capture.messages().empty());
    ASSERT_FALSE(dialog->PGPPath.empty());
    EXPECT_EQ(dialog->PGPPath.back(), '\\');
    EXPECT_FALSE(HasUpperCaseOrBlank(dialog->PGPPath)) << dialog->PGPPath;
}

TEST_F(RefreshEnvironment, WithoutPgpThereAreStillThreeLines) {
    // A leftover path must be cleared when there is no PGP folder.
    dialog->ConfigFilePath = "stale";
    dialog->RefreshPgpEnvironment();
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_EQ(dialog->PGPPath, "");
    EXPECT_EQ(dialog->ConfigFilePath, "");
    EXPECT_EQ(dialog->Pubring, "");
    // The PGPPATH line stays with nothing after the equals sign, which in a batch file removes the
    // variable.
    EXPECT_EQ(dialog->EnvironmentBlock, "SET PGPPATH=\r\n" + ExpectedTzLine());
}

}  // namespace

namespace {

// Local and UTC time are read from one instant, so they differ by exactly the zone's offset.
TEST(ZoneData, LocalTimeIsUtcMinusTheBiasInForce) {
    ZoneData zone = ReadZoneData();
    // Minutes counted within the month: day 15 at 13:30 gives 15 * 1440 + 13 * 60 + 30 = 22410.
    auto minutes = [](const ZoneTime& t) { return t.day * 1440L + t.hour * 60L + t.minute; };
    long difference = minutes(zone.localNow) - minutes(zone.utcNow);
    if (zone.localNow.month != zone.utcNow.month || zone.localNow.year != zone.utcNow.year)
        difference = difference > 0 ? difference - zone.localNow.day * 1440L + 1440L
                                    : difference + zone.utcNow.day * 1440L - 1440L;
    // Windows defines UTC as local time plus bias, so local minus UTC is the negated sum. With a
    // bias of -60 and a daylight bias of -60 in force the sum is -120, and local time is 120
    // minutes ahead.
    long bias = zone.bias + (zone.daylightInForce ? zone.daylightBias : zone.standardBias);
    EXPECT_EQ(difference, -bias);
    // A structure left at zero would pass the comparison above with 0 on both sides; the year
    // shows that the clock was really read.
    EXPECT_GE(zone.utcNow.year, 2020);
}

}  // namespace
