// End to end: today's (version 4) keys through the key server commands of the real Corvane.exe,
// with the real adapter and engine, against the tests' sks (tools/ctest-wine.sh loads a key that
// Debian's gpg 2.2 made for this run, and makes a second one that only the test's ring holds).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/gui_driver.h"
#include "keyserver/key_server_defaults.h"
#include "text/radix64.h"

namespace {

constexpr WORD kRetrieve = 32832;
constexpr WORD kSend = 32833;
constexpr int kBitLeaveTempFiles = 9;
constexpr DWORD kStepMs = 60000;

const char kVera[] = "Vera Four <vera@corvane.example>";
const char kOtto[] = "Otto Outsider <otto@corvane.example>";
const char kWalt[] = "Walt Four <walt@example.org>";

std::string FileText(const std::string& path) {
    std::string text;
    return gui::ReadFileText(path, text) ? text : std::string();
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

// The packets of the first armored public key block in the text; "" when there is none.
std::string ArmoredPackets(const std::string& text) {
    size_t begin = text.find("-----BEGIN PGP PUBLIC KEY BLOCK-----");
    size_t blank = begin == std::string::npos ? begin : text.find("\n\n", begin);
    size_t blankCr = begin == std::string::npos ? begin : text.find("\n\r\n", begin);
    size_t body = std::min(blank == std::string::npos ? blank : blank + 2, blankCr == std::string::npos ? blankCr : blankCr + 3);
    if (body == std::string::npos) return "";
    size_t end = text.find("\n=", body);
    if (end == std::string::npos) end = text.find("-----END PGP PUBLIC KEY BLOCK-----", body);
    std::string packets;
    return end != std::string::npos && radix64::Decode(text.substr(body, end - body), packets) ? packets : "";
}

// Whether the ring holds PGP 2.6 packets only: old-format headers with a length, keys of
// version 2 or 3.
bool OnlyPgp26Packets(const std::string& ring) {
    size_t pos = 0;
    while (pos < ring.size()) {
        unsigned char ctb = static_cast<unsigned char>(ring[pos]);
        if ((ctb & 0xC0) != 0x80 || (ctb & 3) == 3) return false;
        size_t width = size_t(1) << (ctb & 3);
        if (ring.size() - pos - 1 < width) return false;
        size_t length = 0;
        for (size_t i = 0; i < width; ++i) length = length << 8 | static_cast<unsigned char>(ring[pos + 1 + i]);
        size_t body = pos + 1 + width;
        if (ring.size() - body < length) return false;
        int tag = (ctb >> 2) & 15;
        if ((tag == 5 || tag == 6 || tag == 14) && (length == 0 || static_cast<unsigned char>(ring[body]) > 3)) return false;
        pos = body + length;
    }
    return true;
}

class KeyServerTodaysKeys : public testing::Test {
protected:
    void SetUp() override {
        std::string demo = gui::ToWinPath(gui::Env("CORVANE_PGP_DEMO"));
        if (demo.empty() || !gui::FileExists(demo + "\\gpg.exe")) GTEST_SKIP() << "the PGP engine is not built here";
        if (!gui::FileExists(gui::ToWinPath(gui::Env("CORVANE_ENGINE_DIR")) + "\\rnp\\lib\\librnp.a"))
            GTEST_SKIP() << "the adapter has no engine for today's keys (tools/build-rnp.sh)";
        port = std::atoi(gui::Env("CORVANE_HKP_PORT").c_str());
        keys = gui::ToWinPath(gui::Env("CORVANE_HKP_V4_KEYS"));
        if (!port || keys.empty())
            GTEST_SKIP() << "no sks with today's test keys (CORVANE_HKP_PORT, CORVANE_HKP_V4_KEYS; tools/ctest-wine.sh)";
        ASSERT_TRUE(corvane::NoEarlierInstance()) << "an earlier Corvane still runs";
        corvane::WipeSettings();
        pgp = gui::FreshShortDir("keysrv-v4-pgp");
        work = gui::FreshDir("e2e-keysrv-v4-work");
        for (const char* name : {"pgp.exe", "gpg.exe", "config.txt", "pubring.pgp", "secring.pgp"})
            ASSERT_TRUE(::CopyFileA((demo + "\\" + name).c_str(), (pgp + "\\" + name).c_str(), FALSE)) << name;
        // Today's ring holds Walt's key, which the server does not have yet.
        ASSERT_TRUE(::CopyFileA((keys + "\\walt.gpg").c_str(), (pgp + "\\pubring.gpg").c_str(), FALSE));
        pubringBefore = FileText(pgp + "\\pubring.pgp");
        secringBefore = FileText(pgp + "\\secring.pgp");
        ASSERT_FALSE(pubringBefore.empty());
        corvane::SeedPgpPath(pgp + "\\");
        corvane::SeedBoolean(corvane::kDefaultBoolean | corvane::Bit(kBitLeaveTempFiles));  // m.tmp stays
        gui::reg::WriteString(corvane::kSettingsKey, "DefaultFolder", work);
        gui::reg::WriteDword(corvane::kSettingsKey, "PGPTimeOut", 60000);
        gui::reg::WriteString(corvane::kSettingsKey, "KeyServer", "127.0.0.1");
        gui::reg::WriteDword(corvane::kSettingsKey, "KeyServerPort", static_cast<DWORD>(port));
        gui::reg::WriteDword(corvane::kSettingsKey, "KeyServerBoolean", 0);  // no listing first
        gui::reg::WriteString(corvane::kSettingsKey, "KeyServerExtract", keyserver_defaults::kExtractPath);
        gui::reg::WriteString(corvane::kSettingsKey, "KeyServerInfo", keyserver_defaults::kInfoPath);
        gui::reg::WriteString(corvane::kSettingsKey, "KeyServerAdd", keyserver_defaults::kAddPath);
        gui::reg::WriteString(corvane::kSettingsKey, "KeyServerAddTextField", keyserver_defaults::kAddTextField);
    }
    void TearDown() override {
        app.Close();
        corvane::WipeSettings();
    }
    void Start() {
        gui::StartOptions options;
        options.unsetEnv.push_back("PGPPASS");
        ASSERT_TRUE(app.StartReady(options));
    }
    std::string Fingerprint(const char* name) { return "0x" + Trimmed(FileText(keys + "\\" + name + ".fpr")); }
    HWND Wait(const char* title) {
        gui::WindowQuery query;
        query.pid = app.Pid();
        query.title = title;
        query.visibleOnly = true;
        return gui::WaitForWindow(query, kStepMs);
    }
    // "Retrieve key from server..." for the search text; the key it brings is added by PGP in a
    // console, whose pause is answered.
    void RetrieveAndAdd(const std::string& search) {
        gui::PostCommand(app.Main(), kRetrieve);
        HWND prompt = Wait("Retrieve key from server");
        ASSERT_TRUE(prompt);
        ASSERT_TRUE(gui::SetTextOf(gui::ChildOfClass(prompt, "Edit"), search));
        ASSERT_TRUE(gui::ClickChild(prompt, IDOK));
        ASSERT_TRUE(corvane::AnswerBatchPause(app.Pid(), kStepMs)) << "PGP did not add a key";
        ASSERT_TRUE(corvane::WaitRunTakenIn(app.Pid(), app.Main(), kStepMs));
    }
    // PGP 2.6's rings are as they were: nothing of today's kind went into them.
    void ExpectPgp26RingsUntouched() {
        EXPECT_TRUE(FileText(pgp + "\\pubring.pgp") == pubringBefore) << "pubring.pgp changed";
        EXPECT_TRUE(FileText(pgp + "\\secring.pgp") == secringBefore) << "secring.pgp changed";
    }

    corvane::App app;
    int port = 0;
    std::string keys, pgp, work, pubringBefore, secringBefore;
};

// A key of today's kind comes from the server into today's ring, its packets as the server sent
// them; one of the user's today's keys goes to the server as the adapter exports it, and comes
// back from there into a ring that had lost it.
TEST_F(KeyServerTodaysKeys, RetrieveIntoTodaysRingThenSendAndRetrieveBack) {
    std::string exported = FileText(keys + "\\vera.asc");
    ASSERT_FALSE(ArmoredPackets(exported).empty());
    Start();
    ASSERT_NO_FATAL_FAILURE(RetrieveAndAdd(Fingerprint("vera")));
    std::string handed = FileText(work + "\\m.tmp");
    // sks serves the packets gpg 2.2 exported (old-format headers, shortest lengths); PGP 2.6's
    // header rewrite leaves a version 4 key as it is.
    EXPECT_TRUE(ArmoredPackets(handed) == ArmoredPackets(exported)) << handed;
    EXPECT_NE(FileText(pgp + "\\pubring.gpg").find(kVera), std::string::npos) << "Vera's key is not in today's ring";
    ExpectPgp26RingsUntouched();

    // A search by a word that names keys of both kinds brings them in one block: as served, each
    // goes to its own ring.
    ::DeleteFileA((work + "\\m.tmp").c_str());
    ASSERT_NO_FATAL_FAILURE(RetrieveAndAdd("corvane"));
    handed = FileText(work + "\\m.tmp");
    EXPECT_NE(ArmoredPackets(handed).find(ArmoredPackets(exported)), std::string::npos) << handed;
    std::string pubring = FileText(pgp + "\\pubring.pgp");
    EXPECT_NE(pubring.find(kOtto), std::string::npos) << "the PGP 2.6 key is not in pubring.pgp";
    EXPECT_TRUE(OnlyPgp26Packets(pubring)) << "pubring.pgp holds a packet PGP 2.6 cannot read";
    EXPECT_EQ(FileText(pgp + "\\pubring.gpg").find(kOtto), std::string::npos) << "the PGP 2.6 key is in today's ring";
    EXPECT_TRUE(FileText(pgp + "\\secring.pgp") == secringBefore);
    pubringBefore = pubring;

    // "Send key to server...": Walt's key, chosen in the list of both kinds.
    gui::PostCommand(app.Main(), kSend);
    HWND choose = Wait("Send key to server");
    ASSERT_TRUE(choose) << "no key to choose";
    HWND list = gui::Child(choose, 1090);
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListViewCount(list) > 0; }));
    int walt = -1;
    for (int row = 0; row < gui::ListViewCount(list); ++row)
        if (gui::ListViewText(list, row, 0) == kWalt) walt = row;
    ASSERT_GE(walt, 0) << "Walt's key is not listed";
    ASSERT_TRUE(gui::SelectListViewRow(list, walt));
    ASSERT_TRUE(gui::ClickChild(choose, IDOK));
    gui::MessageBoxInfo box;
    ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box, kStepMs)) << "no answer from the server";
    EXPECT_EQ(box.caption, "Server response");
    EXPECT_NE(box.text.find("Key block added to key server database."), std::string::npos) << box.text;
    gui::AnswerMessageBox(box.window, IDOK);
    ASSERT_TRUE(app.Close(20000));

    // Back from the server into a today's ring without it.
    ASSERT_TRUE(::DeleteFileA((pgp + "\\pubring.gpg").c_str()));
    ::DeleteFileA((work + "\\m.tmp").c_str());
    Start();
    ASSERT_NO_FATAL_FAILURE(RetrieveAndAdd(Fingerprint("walt")));
    std::string back = FileText(work + "\\m.tmp");
    // What the adapter exported and the server kept is the key as gpg 2.2 made it, packet for packet.
    EXPECT_TRUE(ArmoredPackets(back) == FileText(keys + "\\walt.gpg")) << back;
    EXPECT_NE(FileText(pgp + "\\pubring.gpg").find(kWalt), std::string::npos) << "Walt's key did not come back";
    ExpectPgp26RingsUntouched();
}

}  // namespace
