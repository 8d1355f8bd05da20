// F1 help: every dialog of Corvane's resource scripts, and every window kind with a help number
// of its own, leads to a page the help file defines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "app/help_topics.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every #define of the resource headers with its number.
std::map<std::string, unsigned> ResourceNumbers(const fs::path& folder) {
    std::map<std::string, unsigned> numbers;
    const std::regex define(R"(#define\s+(ID\w+)\s+(0x[0-9A-Fa-f]+|\d+))");
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".h") continue;
        std::string text = ReadAll(entry.path());
        for (std::sregex_iterator m(text.begin(), text.end(), define), end; m != end; ++m)
            numbers[(*m)[1]] = static_cast<unsigned>(std::stoul((*m)[2], nullptr, 0));
    }
    return numbers;
}

TEST(HelpTopics, EveryDialogOpensAPageTheHelpFileDefines) {
    const fs::path source(CORVANE_SOURCE_DIR);
    const std::string help = ReadAll(source / "help" / "corvane.but");
    ASSERT_FALSE(help.empty());
    std::map<std::string, unsigned> numbers = ResourceNumbers(source / "resources");

    std::map<std::string, unsigned> windows;   // name -> help number
    const std::regex dialog(R"((IDD_\w+)\s+DIALOGEX)");
    for (const auto& entry : fs::directory_iterator(source / "resources")) {
        const std::string name = entry.path().filename().string();
        // The installer and the uninstaller are programs of their own, without this help.
        if (entry.path().extension() != ".rc" || name == "setup.rc" || name == "brisolt.rc") continue;
        std::string text = ReadAll(entry.path());
        for (std::sregex_iterator m(text.begin(), text.end(), dialog), end; m != end; ++m)
            windows[(*m)[1]] = numbers.at((*m)[1]);
    }
    for (const auto& [name, number] : numbers)
        if (name.rfind("IDH_", 0) == 0) windows[name] = number;
    ASSERT_GT(windows.size(), 15u);

    for (const auto& [name, number] : windows) {
        const char* topic = HelpTopicFor(number);
        if (name == "IDD_MAIN") {
            EXPECT_EQ(topic, nullptr) << "the main window's F1 opens the contents";
            continue;
        }
        ASSERT_NE(topic, nullptr) << name << " has no help page";
        // The viewer finds a topic by a hash that knows letters, digits, "." and "_" only.
        EXPECT_EQ(std::string(topic).find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789._"), std::string::npos)
            << topic;
        EXPECT_NE(help.find("\\cfg{winhelp-topic}{" + std::string(topic) + "}"), std::string::npos)
            << name << ": the help file has no topic " << topic;
    }
    EXPECT_STRNE(HelpTopicFor(numbers.at("IDD_USER_ID")), HelpTopicFor(numbers.at("IDH_KEY_RING_WINDOW")));
    EXPECT_EQ(HelpTopicFor(0), nullptr);
}

}  // namespace
