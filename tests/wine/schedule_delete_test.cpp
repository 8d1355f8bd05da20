// Deleting a file at the next start of Windows without move-on-reboot: the "NUL=" lines Brisolt
// writes into WININIT.INI of the Windows folder, and a WININIT.INI that cannot be read.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/win32/short_path.h"
#include "settings_test_support.h"
#include "uninstall/win32/schedule_delete.h"

using settings_test::FreshFolder;

namespace {

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ScheduleDelete, WininitGetsOneNulLinePerFile) {
    std::string windows = FreshFolder("sched-windows");
    std::string folder = FreshFolder("sched-My Program Files");
    std::string first = folder + "\\Corvane.exe", second = folder + "\\corvane.hlp";
    std::ofstream(first) << "x";
    std::ofstream(second) << "x";
    std::string firstShort = first, secondShort = second;
    ToShortPath(firstShort);
    ToShortPath(secondShort);
    ASSERT_NE(firstShort, first) << "no short form to tell apart";

    ASSERT_TRUE(ScheduleDeleteAtRestart(first, false, windows));
    EXPECT_EQ(Contents(windows + "\\WININIT.INI"), "[rename]\r\nNUL=" + firstShort);
    ASSERT_TRUE(ScheduleDeleteAtRestart(second, false, windows + "\\"));
    EXPECT_EQ(Contents(windows + "\\WININIT.INI"), "[rename]\r\nNUL=" + firstShort + "\r\nNUL=" + secondShort);

    // A folder in WININIT.INI's place can be neither read nor written: nothing is scheduled.
    std::string blocked = FreshFolder("sched-blocked");
    std::string folderInTheWay = blocked + "\\WININIT.INI";   // left by an earlier run, or made now
    ::CreateDirectoryA(folderInTheWay.c_str(), nullptr);
    DWORD attributes = ::GetFileAttributesA(folderInTheWay.c_str());
    ASSERT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_FALSE(ScheduleDeleteAtRestart(first, false, blocked));
}

}  // namespace
