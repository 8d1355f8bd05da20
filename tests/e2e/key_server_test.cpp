// End to end: "Retrieve key from server..." and "Send key to server..." in the real Corvane.exe,
// against a real HKP server on loopback (started by tools/ctest-wine.sh) and against the scripted
// fault server of the driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "driver/fault_server.h"
#include "driver/gui_driver.h"
#include "keyserver/key_server_defaults.h"
#include "pgpstub_log.h"

namespace {

using corvane::Bit;

constexpr WORD kRetrieve = 32832;
constexpr DWORD kStepsMs = 40000;  // a paced request takes about seven seconds
const char kNoServer[] = "no HKP server runs (CORVANE_HKP_PORT; tools/ctest-wine.sh starts sks)";

// The key the real server holds from the start: the repository's own test key.
struct ServerKey {
    // What the tests type into the prompt: "0x" and the 16 hex digits of the key ID.
    std::string search;
    // Written with plain angle brackets, as the listing window must show it after decoding the
    // server's HTML.
    std::string userId;
};

// Must name the key that the HKP server was loaded with; the tests that use it fail if the two
// drift apart.
ServerKey PreloadedKey() { return {"0xA44B2FFBBDDE8A3A", "Kim Fixture <kim@example.org>"}; }

struct KeyServer : public testing::Test {
    // The checks that can end the setup come before anything is wiped or written. The log and the
    // received key of an earlier run are deleted, since Runs and KeyAddedByPgp would take them for
    // results of this test.
    void SetUp() override {
        if (!corvane::StandInBuilt()) GTEST_SKIP() << "the PGP stand-in is not built";
        ASSERT_TRUE(corvane::NoEarlierInstance()) << "an earlier Corvane still runs";
        corvane::WipeSettings();
        pgp = corvane::PgpFolderWithRings(corvane::SampleRings());
        ::DeleteFileA((pgp + "pgpstub.log").c_str());
        ::DeleteFileA((pgp + "received.asc").c_str());
        // The key that arrives is kept where the test can read it.
        gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nwhen -ka\nsave m.tmp received.asc\nwhen -kxa\nkeyring\n");
        work = gui::FreshDir("e2e-key-server");
        corvane::SeedPgpPath(pgp);
        corvane::SeedBoolean(corvane::kDefaultBoolean);
        gui::reg::WriteString(corvane::kSettingsKey, "DefaultFolder", work);
        gui::reg::WriteDword(corvane::kSettingsKey, "PGPTimeOut", 20000);
        // The request paths are written from the constants of the program's own defaults header,
        // so the requests expected in the tests follow from those values.
        gui::reg::WriteString(corvane::kSettingsKey, "KeyServerExtract", keyserver_defaults::kExtractPath);
        gui::reg::WriteString(corvane::kSettingsKey, "KeyServerInfo", keyserver_defaults::kInfoPath);
        gui::reg::WriteString(corvane::kSettingsKey, "KeyServerAdd", keyserver_defaults::kAddPath);
        gui::reg::WriteString(corvane::kSettingsKey, "KeyServerAddTextField", keyserver_defaults::kAddTextField);
        // Port 0 only fills the setting; each test puts its own server in before it calls Start.
        UseServer("127.0.0.1", 0, true);
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp and in tests that skip before Start,
        // when there is no process to close.
        if (app.Pid()) {
            AnswerAllBoxes();
            app.Close(20000);
        }
        corvane::WipeSettings();
        ::DeleteFileA((pgp + "pgpstub.txt").c_str());
    }

    void UseServer(const std::string& host, int port, bool listingFirst) {
        gui::reg::WriteString(corvane::kSettingsKey, "KeyServer", host);
        gui::reg::WriteDword(corvane::kSettingsKey, "KeyServerPort", static_cast<DWORD>(port));
        gui::reg::WriteDword(corvane::kSettingsKey, "KeyServerBoolean", listingFirst ? 1 : 0);
    }
    // The real server, when one runs.
    bool UseRealServer(bool listingFirst) {
        // An unset variable reads as "", which atoi turns into 0. In that case no setting is
        // touched and false tells the test to skip itself.
        int port = std::atoi(gui::Env("CORVANE_HKP_PORT").c_str());
        if (port) UseServer("127.0.0.1", port, listingFirst);
        return port != 0;
    }
    void Start() { ASSERT_TRUE(app.StartReady()); }

    // Looks only at visible windows of this Corvane's process. The long default covers the paced
    // steps of a request; callers waiting for a plain dialog pass gui::kTimeoutMs.
    HWND WaitWindow(const std::string& title, DWORD timeoutMs = kStepsMs) {
        gui::WindowQuery query;
        query.pid = app.Pid();
        query.title = title;
        query.visibleOnly = true;
        return gui::WaitForWindow(query, timeoutMs);
    }
    // The progress window, shown or hidden.
    HWND ProgressWindow() {
        // The title is no help, since it changes with the step, and message boxes are of class
        // #32770 too. So the window is known by its child 1120 being a progress bar. visibleOnly
        // is not set, because the window is hidden while the download question is open.
        gui::WindowQuery query;
        query.pid = app.Pid();
        query.className = "#32770";
        for (HWND w : gui::FindWindows(query))
            if (gui::Child(w, 1120) && gui::ClassOf(gui::Child(w, 1120)) == "msctls_progress32") return w;
        return nullptr;
    }
    // The text a window keeps, read without sending it a message (its thread may be busy).
    static std::string Caption(HWND window) {
        // The buffer starts zeroed, so a window that has just been destroyed gives "". Texts
        // longer than 255 characters are cut.
        char text[256] = {};
        ::GetWindowTextA(window, text, sizeof text);
        return text;
    }
    std::string Status(HWND progress) { return Caption(gui::Child(progress, 1119)); }
    // Waits until the handle is no window any more; a window that is only hidden does not count as
    // gone.
    bool Gone(HWND window, DWORD timeoutMs = kStepsMs) {
        return gui::WaitUntil([window] { return !::IsWindow(window); }, timeoutMs);
    }

    // The retrieve prompt answered with the search text.
    void Retrieve(const std::string& search) {
        gui::PostCommand(app.Main(), kRetrieve);
        HWND prompt = WaitWindow("Retrieve key from server", gui::kTimeoutMs);
        ASSERT_TRUE(prompt);
        ASSERT_TRUE(gui::SetTextOf(gui::ChildOfClass(prompt, "Edit"), search));
        ASSERT_TRUE(gui::ClickChild(prompt, IDOK));
        ASSERT_TRUE(Gone(prompt, gui::kTimeoutMs));
    }
    // A message box of Corvane's: its caption and text; answered with that button.
    gui::MessageBoxInfo AnswerBox(int button = IDOK, DWORD timeoutMs = kStepsMs) {
        gui::MessageBoxInfo box;
        if (!gui::WaitForMessageBox(app.Pid(), box, timeoutMs)) {
            box.caption = "<no message box>";
            return box;
        }
        gui::AnswerMessageBox(box.window, button);
        Gone(box.window, gui::kTimeoutMs);
        return box;
    }
    void AnswerAllBoxes() {
        gui::MessageBoxInfo box;
        // Ends when no box has appeared for 300 ms. One box can follow another, so each is waited
        // out before the next is looked for.
        while (gui::WaitForMessageBox(app.Pid(), box, 300)) {
            gui::AnswerMessageBox(box.window, IDOK);
            Gone(box.window, gui::kTimeoutMs);
        }
    }
    // A log that cannot be read counts as no runs, so an empty result is how a test sees that PGP
    // was not started.
    std::vector<StubRun> Runs() {
        std::string log;
        return gui::ReadFileText(pgp + "pgpstub.log", log) ? ParseStubLog(log) : std::vector<StubRun>();
    }
    // PGP's add run of the downloaded key, answered in its console; the text PGP was given.
    std::string KeyAddedByPgp() {
        if (!gui::WaitUntil([&] { return !Runs().empty(); }, kStepsMs)) return "<PGP did not run>";
        std::vector<StubRun> runs = Runs();
        EXPECT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].args, (std::vector<std::string>{"-ka", "m.tmp"}));
        EXPECT_TRUE(corvane::AnswerConsolePause(app.Pid()));
        EXPECT_TRUE(gui::WaitUntil([&] { return gui::ChildProcesses(app.Pid(), "cmd.exe").empty(); }));
        std::string key;
        return gui::ReadFileText(pgp + "received.asc", key) ? key : "<no key file>";
    }
    // "Send key to server..." with Bob's key chosen.
    void SendBobsKey() {
        gui::PostCommand(app.Main(), 32833);
        HWND choose = WaitWindow("Send key to server", gui::kTimeoutMs);
        ASSERT_TRUE(choose) << "no key to choose";
        HWND list = gui::Child(choose, 1090);
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListViewCount(list) > 0; }));
        // Bob's row is found by his user ID, so the test does not rest on the order of the list.
        // If he is missing, bob stays -1 and the ASSERT stops before a row is selected.
        int bob = -1;
        for (int row = 0; row < gui::ListViewCount(list); ++row)
            if (gui::ListViewText(list, row, 0).find("Bob Second") != std::string::npos) bob = row;
        ASSERT_GE(bob, 0) << "Bob's key is not listed";
        ASSERT_TRUE(gui::SelectListViewRow(list, bob));
        ASSERT_TRUE(gui::ClickChild(choose, IDOK));
        ASSERT_TRUE(Gone(choose, gui::kTimeoutMs));
    }
    // The worker has ended: a new command gets as far as the network, not to the busy question.
    void ExpectWorkerEnded() {
        Retrieve("0x0");
        gui::MessageBoxInfo box;
        if (gui::WaitForMessageBox(app.Pid(), box, 3000)) {
            EXPECT_EQ(box.text.find("already running"), std::string::npos) << box.text;
            gui::AnswerMessageBox(box.window, box.text.find("already running") != std::string::npos ? IDNO : IDOK);
        }
    }

    // A server whose listing shows one key, used with the listing asked for first.
    void ServeListing(gui::FaultServer& server) {
        ASSERT_TRUE(server.Start());
        server.SetText("HTTP/1.0 200 OK\r\nContent-type: text/html\r\n\r\n<html><body><pre>"
                       "pub  1024/0x12345678 2026-01-01 Quinn Test &lt;quinn@example.org&gt;</pre></body></html>");
        server.SetAnswer(gui::FaultServer::Answer::Text);
        UseServer("127.0.0.1", server.Port(), true);
    }
    // A retrieval whose server has sent the start of an answer and then nothing more.
    void StartStalledJob(gui::FaultServer& server, const std::string& search) {
        ASSERT_TRUE(server.Start());
        server.SetAnswer(gui::FaultServer::Answer::Stall);
        UseServer("127.0.0.1", server.Port(), false);
        Start();
        Retrieve(search);
        ASSERT_TRUE(gui::WaitUntil([&] { return server.Stalled() == 1; }, kStepsMs));
    }

    corvane::App app;
    std::string pgp, work;
};

// Follows one job through its two requests. The listing comes first, the progress window hides
// while the question is open, and after "Yes" the same window comes back under a new title for the
// download, whose result goes to PGP.
TEST_F(KeyServer, RetrieveWithListingAsksThenAddsTheKey) {
    if (!UseRealServer(true)) GTEST_SKIP() << kNoServer;
    ServerKey key = PreloadedKey();
    Start();
    Retrieve(key.search);
    HWND progress = WaitWindow("Retrieving key information...");
    ASSERT_TRUE(progress) << "no progress window";
    HWND listing = WaitWindow("Download this key?");
    ASSERT_TRUE(listing) << "no listing";
    EXPECT_FALSE(gui::IsShown(progress)) << "the progress window stays up during the question";
    std::string all = gui::TextOf(gui::Child(listing, 1064));
    EXPECT_NE(all.find(key.userId), std::string::npos) << all;  // "&lt;" and "&gt;" turned back
    EXPECT_EQ(all.find("<a href"), std::string::npos) << all;
    EXPECT_FALSE(gui::IsShown(gui::Child(listing, 1065))) << "no copy button in a question";
    // In this window the button with the id IDCANCEL is the one that agrees to the download.
    ASSERT_TRUE(gui::ClickChild(listing, IDCANCEL));  // "Yes"
    ASSERT_TRUE(WaitWindow("Retrieving key...")) << "the progress window does not come back";
    std::string added = KeyAddedByPgp();
    // rfind with position 0 can match only at the very start, so this checks that the key begins
    // with the armor line and nothing stands before it.
    EXPECT_EQ(added.rfind("-----BEGIN PGP PUBLIC KEY BLOCK-----", 0), 0u) << added;
    EXPECT_NE(added.find("-----END PGP PUBLIC KEY BLOCK-----"), std::string::npos) << added;
    EXPECT_TRUE(Gone(progress));
    AnswerAllBoxes();
}

// With the listing switched off, the job must get along without the question and without a second
// step. Both are checked by watching the progress window for as long as it exists.
TEST_F(KeyServer, RetrieveWithoutListingMakesOneRequest) {
    if (!UseRealServer(false)) GTEST_SKIP() << kNoServer;
    ServerKey key = PreloadedKey();
    Start();
    Retrieve(key.search);
    HWND progress = WaitWindow("Retrieving key information...");
    ASSERT_TRUE(progress);
    // Read without messages: the window's thread is busy pacing the steps.
    std::set<std::string> titles;
    bool asked = false;
    // Polls every 20 ms and collects each title seen until the window is gone. A second request
    // would add "Retrieving key..." to the set, as it does in the test with the listing.
    ASSERT_TRUE(gui::WaitUntil([&] {
        if (!::IsWindow(progress)) return true;
        titles.insert(Caption(progress));
        asked = asked || ::FindWindowA(nullptr, "Download this key?");
        return false;
    }, kStepsMs, 20));
    // The window can go between the IsWindow check and the reading of its caption, which then
    // leaves "".
    titles.erase("");
    EXPECT_EQ(titles, std::set<std::string>{"Retrieving key information..."});
    EXPECT_FALSE(asked);
    std::string added = KeyAddedByPgp();
    EXPECT_NE(added.find("-----BEGIN PGP PUBLIC KEY BLOCK-----"), std::string::npos) << added;
}

// A miss gives two boxes in a fixed order: first the network error that names the host, then the
// worker's own box with the raw answer. Nothing may reach PGP.
TEST_F(KeyServer, AMissNamesTheHostAnd404) {
    if (!UseRealServer(true)) GTEST_SKIP() << kNoServer;
    Start();
    Retrieve("0x0BADC0DE");
    gui::MessageBoxInfo box = AnswerBox();
    EXPECT_EQ(box.caption, "Corvane Error");
    EXPECT_EQ(box.text, "Network error.\nHost \"127.0.0.1\" responded:\n404 Not found");
    // The listing's raw answer follows in the worker's own box.
    box = AnswerBox();
    EXPECT_EQ(box.caption, "Corvane");
    EXPECT_EQ(box.text.rfind("Unable to retrieve the key.\n\nHTTP/1.0 404", 0), 0u) << box.text;
    EXPECT_TRUE(Runs().empty());
}

TEST_F(KeyServer, SendThenRetrieveTheSentKey) {
    if (!UseRealServer(false)) GTEST_SKIP() << kNoServer;
    Start();
    ASSERT_NO_FATAL_FAILURE(SendBobsKey());
    ASSERT_TRUE(WaitWindow("Sending key...")) << "no progress window";
    gui::MessageBoxInfo box = AnswerBox();
    EXPECT_EQ(box.caption, "Server response");
    EXPECT_NE(box.text.find("Key block added to key server database."), std::string::npos) << box.text;
    EXPECT_EQ(box.text.find("<br>"), std::string::npos) << box.text;
    std::vector<StubRun> runs = Runs();
    // For sending, PGP runs once, with -kxa, to export the key that is then posted to the server.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].args[0], "-kxa");

    // The server now has it.
    ::DeleteFileA((pgp + "pgpstub.log").c_str());
    // Bob's key by its ID. The log with the -kxa run was deleted just before, since KeyAddedByPgp
    // expects the add to be the only run.
    Retrieve("0x3C875345");
    std::string added = KeyAddedByPgp();
    EXPECT_NE(added.find("-----BEGIN PGP PUBLIC KEY BLOCK-----"), std::string::npos) << added;
}

// One scripted answer and the exact box it must lead to; name only labels the failure output.
struct FaultCase {
    const char* name;
    gui::FaultServer::Answer answer;
    const char* caption;
    std::string text;
};

// One Corvane goes through all scripted answers in turn. The answer is switched in the server
// while the program keeps running, and each case must end with its single box before the next
// begins.
TEST_F(KeyServer, EachFaultGivesItsMessage) {
    gui::FaultServer server;
    ASSERT_TRUE(server.Start());
    int refused = gui::FaultServer::RefusedPort();
    std::string host = "127.0.0.1";
    const std::vector<FaultCase> cases = {
        {"redirect", gui::FaultServer::Answer::Redirect, "Corvane Error",
         "Network error.\nHost \"127.0.0.1\" responded:\n302 Found"},
        {"empty", gui::FaultServer::Answer::Empty, "Corvane Error",
         "Network error.\nInvalid HTTP response.\nDocument contains no data."},
        {"no CR LF", gui::FaultServer::Answer::NoCrLf, "Corvane Error", "Network error.\nInvalid HTTP response."},
        {"no blank line", gui::FaultServer::Answer::NoBlankLine, "Corvane",
         "Unable to retrieve the key.\n\nHTTP/1.0 200 OK\r\nContent-type: text/plain\r\nServer: scripted"},
        {"endless headers", gui::FaultServer::Answer::EndlessHeaders, "Corvane Error",
         "Network error.\nInvalid HTTP response.\nThe headers do not end."},
        {"20 MiB", gui::FaultServer::Answer::Huge, "Corvane Error",
         "Network error.\nInvalid HTTP response.\nThe answer is larger than 16 MiB."},
    };
    // The refused port first: its own Corvane, since the port is read at start-up.
    UseServer(host, refused, false);
    Start();
    Retrieve("0x1");
    gui::MessageBoxInfo box = AnswerBox();
    EXPECT_EQ(box.caption, "Corvane Error");
    // 10061 is the Winsock code for a refused connection.
    EXPECT_EQ(box.text, "Network error.\nUnable to connect to host 127.0.0.1:" + std::to_string(refused) + ", E10061");
    ASSERT_TRUE(app.Close(20000));

    UseServer(host, server.Port(), false);
    Start();
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetAnswer(c.answer);
        // The text holds what could break out of a query: a blank, "&", "=" and a line break. In
        // the request checked at the end they have become "+", "%26", "%3D" and "%0D%0A".
        Retrieve("Alice Test&op=x\r\n");
        box = AnswerBox();
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.text, c.text);
        HWND progress = ProgressWindow();
        // The window may already be gone. If it is not, it is waited for, because a job still
        // running would answer the next Retrieve with the busy question.
        if (progress) {
            EXPECT_TRUE(Gone(progress));
        }
        gui::MessageBoxInfo more;
        EXPECT_FALSE(gui::WaitForMessageBox(app.Pid(), more, 300)) << "second box: " << more.text;
    }
    // The typed text stayed inside its one parameter of the one request line.
    std::vector<std::string> requests = server.Requests();
    // One request for each case: no fault makes the program try again or follow the redirect.
    ASSERT_EQ(requests.size(), cases.size());
    EXPECT_EQ(requests[0],
              "GET /pks/lookup?op=get&exact=on&search=Alice+Test%26op%3Dx%0D%0A HTTP/1.0\r\nAccept: */*\r\n"
              "Accept-Language: en\r\nUser-Agent: Corvane\r\n\r\n");
}

// Cancel must end a read that would otherwise wait on: the window closes, the connection is
// dropped, no box appears, and a new job can start.
TEST_F(KeyServer, CancelWhileTheServerStallsEndsQuietly) {
    gui::FaultServer server;
    ASSERT_NO_FATAL_FAILURE(StartStalledJob(server, "0x2"));
    HWND progress = ProgressWindow();
    ASSERT_TRUE(progress);
    ASSERT_TRUE(gui::WaitUntil([&] { return Status(progress) == "Reading server response..."; }, kStepsMs));
    ASSERT_TRUE(gui::ClickChild(progress, IDCANCEL));
    // "Canceling..." may be shown too briefly to be caught, so a window that is already gone
    // passes as well.
    EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(progress) || Status(progress) == "Canceling..."; }));
    EXPECT_TRUE(Gone(progress, gui::kTimeoutMs)) << "the window stays";
    EXPECT_TRUE(gui::WaitUntil([&] { return server.Stalled() == 0; })) << "the connection stays open";
    gui::MessageBoxInfo box;
    EXPECT_FALSE(gui::WaitForMessageBox(app.Pid(), box, 1000)) << box.text;
    ExpectWorkerEnded();
}

// The same as the cancel during a read, but at the earlier step in which the connection is not
// made yet.
TEST_F(KeyServer, CancelWhileConnectingEndsQuietly) {
    gui::FaultServer server;
    int port = server.StartHangingConnects();
    ASSERT_NE(port, 0) << "no loopback listener whose connects wait";
    UseServer("127.0.0.1", port, false);
    Start();
    Retrieve("0x7");
    HWND progress = ProgressWindow();
    ASSERT_TRUE(gui::WaitUntil([&] { return (progress = ProgressWindow()) != nullptr; }));
    const std::string connecting = "Connect: Contacting host 127.0.0.1...";
    ASSERT_TRUE(gui::WaitUntil([&] { return Status(progress) == connecting; }, kStepsMs));
    // A connect that succeeded or failed would have changed the status within this second. If it
    // is still the same, Cancel really meets a waiting connect.
    gui::Sleep(1000);
    ASSERT_EQ(Status(progress), connecting) << "the connect did not wait";
    ASSERT_TRUE(gui::ClickChild(progress, IDCANCEL));
    EXPECT_TRUE(gui::WaitUntil([&] { return !::IsWindow(progress) || Status(progress) == "Canceling..."; }));
    EXPECT_TRUE(Gone(progress, gui::kTimeoutMs)) << "the window stays";
    gui::MessageBoxInfo box;
    EXPECT_FALSE(gui::WaitForMessageBox(app.Pid(), box, 1000)) << box.text;
    ExpectWorkerEnded();
    // That new job waits in its connect too: closing Corvane ends it.
    EXPECT_TRUE(app.Close(20000)) << "Corvane did not end during a connect";
}

// Closing while the listing is open must count as a "No". The server's requests prove it: the
// listing is the one request, and no download follows it.
TEST_F(KeyServer, ClosingCorvaneWhileTheDownloadQuestionIsOpen) {
    gui::FaultServer server;
    ASSERT_NO_FATAL_FAILURE(ServeListing(server));
    Start();
    Retrieve("0x12345678");
    HWND listing = WaitWindow("Download this key?");
    ASSERT_TRUE(listing) << "no listing";
    EXPECT_NE(gui::TextOf(gui::Child(listing, 1064)).find("Quinn Test <quinn@example.org>"), std::string::npos);
    // The stop answers the question itself ("No"): closing never waits for a person.
    EXPECT_TRUE(app.Close(20000)) << "Corvane did not end while the question was open";
    EXPECT_EQ(server.Requests().size(), 1u) << "the key was downloaded after all";
    EXPECT_TRUE(Runs().empty());
}

// The error box is left unanswered on purpose. WM_CLOSE is posted to the main window, so the test
// does not wait for it to be handled, and then the end of the process is awaited.
TEST_F(KeyServer, ClosingCorvaneWhileANetworkErrorIsShown) {
    UseServer("127.0.0.1", gui::FaultServer::RefusedPort(), false);
    Start();
    Retrieve("0x8");
    gui::MessageBoxInfo box;
    ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box, kStepsMs)) << "no error box";
    EXPECT_EQ(box.caption, "Corvane Error");
    // As the taskbar menu's "Exit" does, with the box left open.
    ::PostMessageA(app.Main(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(app.Proc().WaitExit(20000)) << "Corvane does not end while its error box is open";
}

// Tries both answers to the busy question on one stalled job. "No" leaves it alone; "Yes" ends it
// but does not start the new request either.
TEST_F(KeyServer, BusyQuestionWhileAJobRuns) {
    gui::FaultServer server;
    ASSERT_NO_FATAL_FAILURE(StartStalledJob(server, "0x3"));
    HWND progress = ProgressWindow();
    ASSERT_TRUE(progress);

    Retrieve("0x4");
    gui::MessageBoxInfo box = AnswerBox(IDNO);
    EXPECT_EQ(box.caption, "Corvane");
    EXPECT_EQ(box.text, "Key server thread is already running.\nDo you want to stop it?");
    // Gives a job stopped by mistake the time to show it before window and connection are checked.
    gui::Sleep(300);
    EXPECT_TRUE(::IsWindow(progress));
    EXPECT_EQ(server.Stalled(), 1);

    Retrieve("0x5");
    box = AnswerBox(IDYES);
    EXPECT_EQ(box.text, "Key server thread is already running.\nDo you want to stop it?");
    box = AnswerBox();
    EXPECT_EQ(box.caption, "Corvane");
    EXPECT_EQ(box.text, "Key server thread terminated\nby user.");
    EXPECT_FALSE(::IsWindow(progress));
    EXPECT_TRUE(gui::WaitUntil([&] { return server.Stalled() == 0; }));
    // The one request is that of the stalled job; neither "0x4" nor "0x5" was sent.
    EXPECT_EQ(server.Requests().size(), 1u) << "no second job was started";
}

// Closing must end the worker although its server is silent, and the connection must be dropped
// with it.
TEST_F(KeyServer, ClosingCorvaneDuringAJob) {
    gui::FaultServer server;
    ASSERT_NO_FATAL_FAILURE(StartStalledJob(server, "0x6"));
    EXPECT_TRUE(app.Close(20000)) << "Corvane did not end on its own";
    EXPECT_TRUE(gui::WaitUntil([&] { return server.Stalled() == 0; }));
}

// The worker's "Unable to retrieve the key." box is part of its job: while it is open the job still
// runs, so a new request asks first, and the job that then runs can be cancelled.
TEST_F(KeyServer, TheWorkersLastBoxStillBelongsToItsJob) {
    gui::FaultServer server;
    ASSERT_TRUE(server.Start());
    // A proper HTTP answer that holds no key: the listing step then ends in the worker's "Unable
    // to retrieve the key." box, which is left open.
    server.SetText("HTTP/1.0 200 OK\r\nContent-type: text/plain\r\n\r\nError: the database is down");
    server.SetAnswer(gui::FaultServer::Answer::Text);
    UseServer("127.0.0.1", server.Port(), true);
    Start();
    Retrieve("0x9");
    // Two boxes can be open at the same time here, so each dialog of the process is read until one
    // has the wanted start. Unlike AnswerBox it answers nothing, and the caller decides which box
    // is closed and when.
    auto boxWith = [&](const std::string& start, gui::MessageBoxInfo& found) {
        return gui::WaitUntil([&] {
            gui::WindowQuery query;
            query.pid = app.Pid();
            query.className = "#32770";
            query.visibleOnly = true;
            for (HWND w : gui::FindWindows(query))
                if (gui::ReadMessageBox(w, found) && found.text.rfind(start, 0) == 0) return true;
            return false;
        }, kStepsMs);
    };
    gui::MessageBoxInfo last;
    ASSERT_TRUE(boxWith("Unable to retrieve the key.", last));
    // From now on a new job would hang in its request and show up in Stalled(). That is how the 0
    // checked below proves that none was started behind the busy question.
    server.SetAnswer(gui::FaultServer::Answer::Stall);

    Retrieve("0xA");
    gui::MessageBoxInfo busy;
    ASSERT_TRUE(boxWith("Key server thread is already running.", busy)) << "a new job started beside the old one";
    EXPECT_EQ(server.Stalled(), 0);
    gui::AnswerMessageBox(busy.window, IDYES);
    gui::MessageBoxInfo ended;
    ASSERT_TRUE(boxWith("Key server thread terminated", ended));
    // The box belonged to the stopped job, so it must have gone with it, without anybody pressing
    // its button.
    EXPECT_FALSE(::IsWindow(last.window)) << "the stop left the worker's box open";
    gui::AnswerMessageBox(ended.window, IDOK);
    ASSERT_TRUE(Gone(ended.window, gui::kTimeoutMs));

    // The next job is a job of its own: Cancel ends its stalled wait.
    Retrieve("0xB");
    ASSERT_TRUE(gui::WaitUntil([&] { return server.Stalled() == 1; }, kStepsMs));
    HWND progress = ProgressWindow();
    ASSERT_TRUE(progress);
    ASSERT_TRUE(gui::ClickChild(progress, IDCANCEL));
    EXPECT_TRUE(Gone(progress, gui::kTimeoutMs)) << "Cancel did not end the wait";
    EXPECT_TRUE(gui::WaitUntil([&] { return server.Stalled() == 0; }));
    EXPECT_TRUE(app.Close(20000)) << "Corvane did not end";
}

// A key of PGP 2.6 comes back from the server with shortened packet headers; PGP is given it in
// the form PGP itself exported it, the same packets under the same armor lines.
TEST_F(KeyServer, APgp26KeyReachesPgpAsPgpExportedIt) {
    if (!UseRealServer(false)) GTEST_SKIP() << kNoServer;
    std::string exported;
    if (!gui::ReadFileText(gui::ToWinPath(gui::Env("CORVANE_HKP_V3_KEY")), exported))
        GTEST_SKIP() << "no PGP 2.6 key on the server (CORVANE_HKP_V3_KEY; tools/ctest-wine.sh makes one)";
    // The ID is the 8 characters after the slash in the "pub" line: "1024/40B7B329" gives the
    // search "0x40B7B329". Without such a line both finds end in npos and the ASSERT stops the
    // test.
    size_t slash = exported.find('/', exported.find("pub "));
    ASSERT_NE(slash, std::string::npos) << exported;
    // Cuts out what stands between the blank line after the armor headers and the END line, so
    // Version or Comment lines make no difference. The blank line may be "\n\n" or "\n\r\n". npos
    // is the largest value, so min picks the one that was found, and npos itself is not added to,
    // as it would wrap round to a small number. The carriage returns go, so both kinds of line
    // ends compare equal.
    auto armorBody = [](const std::string& text) {
        size_t blank = text.find("\n\n", text.find("-----BEGIN PGP PUBLIC KEY BLOCK-----"));
        size_t blankCr = text.find("\n\r\n", text.find("-----BEGIN PGP PUBLIC KEY BLOCK-----"));
        size_t start = std::min(blank == std::string::npos ? blank : blank + 2,
                                blankCr == std::string::npos ? blankCr : blankCr + 3);
        size_t end = text.find("-----END PGP PUBLIC KEY BLOCK-----");
        if (start == std::string::npos || end == std::string::npos || end < start) return std::string("<no block>");
        std::string body = text.substr(start, end - start);
        body.erase(std::remove(body.begin(), body.end(), '\r'), body.end());
        return body;
    };
    Start();
    Retrieve("0x" + exported.substr(slash + 1, 8));
    std::string added = KeyAddedByPgp();
    EXPECT_EQ(armorBody(added), armorBody(exported)) << added;
}

// A download that ends while a clipboard procedure asks for the pass phrase waits for that
// procedure: its m.tmp is neither overwritten nor wiped, and the key is added afterwards.
TEST_F(KeyServer, AKeyArrivingDuringAProcedureIsAddedAfterIt) {
    const char armored[] =
        "-----BEGIN PGP MESSAGE-----\r\nVersion: 2.6.3i\r\n\r\nhIwDQLezKQ==\r\n-----END PGP MESSAGE-----\r\n";
    const char key[] =
        "-----BEGIN PGP PUBLIC KEY BLOCK-----\r\nVersion: 2.6.3i\r\n\r\nmQBNAzHvKZQAAAECAL\r\n"
        "-----END PGP PUBLIC KEY BLOCK-----\r\n";
    // Two scripted runs: the add keeps its m.tmp as received.asc, and the decryption keeps its own
    // as seen.tmp before it writes the plain text. Both use the name m.tmp, so the two copies show
    // which content each run really found there.
    gui::WriteFileText(pgp + "pgpstub.txt", "quiet\nwhen -ka\nsave m.tmp received.asc\nwhen m.tmp -o m.txt\n"
                                            "save m.tmp seen.tmp\nwrite m.txt the plan\\r\\n\nplaintext m.txt\n");
    ::DeleteFileA((pgp + "seen.tmp").c_str());
    gui::FaultServer server;
    ASSERT_NO_FATAL_FAILURE(ServeListing(server));
    corvane::SeedBoolean(corvane::kDefaultBoolean | Bit(20));  // Corvane asks for the pass phrase
    gui::StartOptions options;
    options.unsetEnv.push_back("PGPPASS");  // the pass phrase is asked for
    ASSERT_TRUE(app.StartReady(options));
    ASSERT_TRUE(gui::SetClipboardText(armored));
    gui::Sleep(300);  // Corvane's viewer reads the change
    Retrieve("0x12345678");
    HWND listing = WaitWindow("Download this key?");
    ASSERT_TRUE(listing) << "no listing";

    gui::PostCommand(app.Main(), 32787);  // "Decrypt"
    HWND passPhrase = WaitWindow("Pass phrase");
    ASSERT_TRUE(passPhrase) << "no pass phrase dialog";
    // Replaces the listing only after it has been shown. The next request, sent after "Yes",
    // therefore gets the key.
    server.SetText(std::string("HTTP/1.0 200 OK\r\nContent-type: text/html\r\n\r\n<html><body><pre>") + key +
                   "</pre></body></html>");
    ASSERT_TRUE(gui::ClickChild(listing, IDCANCEL));  // "Yes"
    ASSERT_TRUE(gui::WaitUntil([&] { return server.Requests().size() == 2; }, kStepsMs));
    ASSERT_TRUE(gui::WaitUntil([&] { return ProgressWindow() == nullptr; }, kStepsMs)) << "the download did not end";
    // The download is over but the pass phrase is still being asked for. An add that did not wait
    // would have started PGP within this second.
    gui::Sleep(1000);
    EXPECT_TRUE(Runs().empty()) << "PGP ran while the procedure asked for its pass phrase";
    EXPECT_TRUE(::IsWindow(passPhrase));

    ASSERT_TRUE(gui::SetTextOf(gui::Child(passPhrase, 1044), "alice secret"));
    ASSERT_TRUE(gui::ClickChild(passPhrase, IDOK));
    std::string seen;
    // Both runs are awaited together, and their order is checked below: first the decryption, then
    // the add.
    ASSERT_TRUE(gui::WaitUntil([&] { return Runs().size() == 2; }, kStepsMs)) << Runs().size() << " runs";
    EXPECT_TRUE(gui::ReadFileText(pgp + "seen.tmp", seen));
    EXPECT_EQ(seen, armored) << "the decryption lost its input";
    std::vector<StubRun> runs = Runs();
    EXPECT_EQ(runs[0].args[0], "m.tmp");
    EXPECT_EQ(runs[1].args, (std::vector<std::string>{"-ka", "m.tmp"}));
    EXPECT_TRUE(corvane::AnswerConsolePause(app.Pid()));
    EXPECT_TRUE(gui::WaitUntil([&] { return gui::ChildProcesses(app.Pid(), "cmd.exe").empty(); }));
    std::string added;
    EXPECT_TRUE(gui::ReadFileText(pgp + "received.asc", added));
    // sizeof counts the closing NUL, so 3 takes off that and the last "\r\n".
    EXPECT_EQ(added, std::string(key, sizeof key - 3));  // the answer's last line break is trimmed
    std::string clipboard;
    EXPECT_TRUE(gui::GetClipboardText(clipboard));
    EXPECT_EQ(clipboard, "the plan\r\n");
}

// Over TLS: the tests' nginx (tools/tls-server.sh) in front of the same sks, its authority
// trusted by the test prefix only, and servers whose certificates are refused.
constexpr char kNoTls[] = "no TLS server runs (CORVANE_TLS_PORT; tools/ctest-wine.sh starts nginx)";

// 0 stands for an unset variable, which the callers take as "this server does not run".
int EnvPort(const char* name) { return std::atoi(gui::Env(name).c_str()); }

std::string TlsLog(const char* server) {
    std::string text;
    gui::ReadFileText(gui::ToWinPath(gui::Env("CORVANE_TLS_LOGS") + "/" + server + ".log"), text);
    return text;
}

// Adds the TLS servers to the base fixture. Their ports come from the environment, and their logs
// show which requests really arrived behind the encryption.
struct KeyServerTls : public KeyServer {
    void SetUp() override {
        KeyServer::SetUp();
        // A skip or a failed ASSERT in the base SetUp returns only from that function, so it has
        // to be asked for here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        if (!EnvPort("CORVANE_TLS_PORT")) GTEST_SKIP() << kNoTls;
    }
    // The address in the field carries its own port, and that one is used; 11371, the usual HKP
    // port, only fills the separate setting.
    void UseField(const std::string& field, bool listingFirst) { UseServer(field, 11371, listingFirst); }
    static std::string Tls(const char* portVariable, const char* host = "localhost") {
        return std::string("hkps://") + host + ":" + std::to_string(EnvPort(portVariable));
    }
    // Every status text the progress window shows until it closes, read without messages.
    std::vector<std::string> WatchStatuses(HWND progress, const std::string& until) {
        std::vector<std::string> seen;
        gui::WaitUntil([&] {
            if (!::IsWindow(progress)) return true;
            std::string status = Status(progress);
            if (seen.empty() || seen.back() != status) seen.push_back(status);
            return !until.empty() && status == until;
        }, kStepsMs, 20);
        return seen;
    }
    static bool Saw(const std::vector<std::string>& seen, const std::string& status) {
        return std::find(seen.begin(), seen.end(), status) != seen.end();
    }
};

TEST_F(KeyServerTls, RetrieveWithListingOverTls) {
    ServerKey key = PreloadedKey();
    UseField(Tls("CORVANE_TLS_PORT"), true);
    Start();
    Retrieve(key.search);
    HWND progress = nullptr;
    // The window is looked for without its title and as soon as it exists, because the TLS
    // statuses come early and watching must begin before them.
    ASSERT_TRUE(gui::WaitUntil([&] { return (progress = ProgressWindow()) != nullptr; }));
    // Stops at the first step after the handshake, so both TLS statuses must have been shown
    // before the request went out.
    std::vector<std::string> seen = WatchStatuses(progress, "Sending request...");
    EXPECT_TRUE(Saw(seen, "TLS: Securing the connection to host localhost...")) << testing::PrintToString(seen);
    EXPECT_TRUE(Saw(seen, "TLS: Certificate of localhost checked; the connection is secure."))
        << testing::PrintToString(seen);
    HWND listing = WaitWindow("Download this key?");
    ASSERT_TRUE(listing) << "no listing";
    std::string all = gui::TextOf(gui::Child(listing, 1064));
    EXPECT_NE(all.find(key.userId), std::string::npos) << all;
    ASSERT_TRUE(gui::ClickChild(listing, IDCANCEL));  // "Yes"
    std::string added = KeyAddedByPgp();
    EXPECT_EQ(added.rfind("-----BEGIN PGP PUBLIC KEY BLOCK-----", 0), 0u) << added;
    std::string log = TlsLog("good");
    // Both steps of the job must be in the log of the TLS server, which proves that neither the
    // listing nor the download went another way.
    EXPECT_NE(log.find("\"GET /pks/lookup?op=vindex&fingerprint=on&search=0xA44B2FFBBDDE8A3A HTTP/1.0\""),
              std::string::npos) << log;
    EXPECT_NE(log.find("\"GET /pks/lookup?op=get&exact=on&search=0xA44B2FFBBDDE8A3A HTTP/1.0\""),
              std::string::npos) << log;
}

TEST_F(KeyServerTls, RetrieveWithoutListingOverTlsAndPlainOverIpv6) {
    ServerKey key = PreloadedKey();
    UseField(Tls("CORVANE_TLS_PORT"), false);
    // The log keeps growing from test to test. Only what comes after this length belongs to this
    // test, so a listing asked for earlier cannot be mistaken for one asked for here.
    size_t logged = TlsLog("good").size();  // by earlier tests
    Start();
    Retrieve(key.search);
    std::string added = KeyAddedByPgp();
    EXPECT_NE(added.find("-----BEGIN PGP PUBLIC KEY BLOCK-----"), std::string::npos) << added;
    std::string log = TlsLog("good").substr(logged);
    EXPECT_EQ(log.find("op=vindex"), std::string::npos) << "a listing was asked for";
    EXPECT_NE(log.find("op=get"), std::string::npos) << log;
    ASSERT_TRUE(app.Close(20000));

    // The same key over plain HKP to an IPv6 address.
    ASSERT_NE(EnvPort("CORVANE_HKP6_PORT"), 0);
    ::DeleteFileA((pgp + "pgpstub.log").c_str());
    ::DeleteFileA((pgp + "received.asc").c_str());
    // The brackets keep the colons of the IPv6 address apart from the one before the port.
    UseField("hkp://[::1]:" + std::to_string(EnvPort("CORVANE_HKP6_PORT")), false);
    Start();
    Retrieve(key.search);
    added = KeyAddedByPgp();
    EXPECT_NE(added.find("-----BEGIN PGP PUBLIC KEY BLOCK-----"), std::string::npos) << added;
    // The client's address in the log shows that the connection was made over IPv6.
    EXPECT_NE(TlsLog("ipv6").find("::1 "), std::string::npos) << TlsLog("ipv6");
}

// Sends the same key twice, to servers that answer differently. The first reports the key as
// added; the second wants the address confirmed, which the box must put into words of its own.
TEST_F(KeyServerTls, SendOverTlsAndAConfirmationRequestInWords) {
    UseField(Tls("CORVANE_TLS_PORT"), false);
    Start();
    ASSERT_NO_FATAL_FAILURE(SendBobsKey());
    gui::MessageBoxInfo box = AnswerBox();
    EXPECT_EQ(box.caption, "Server response");
    EXPECT_NE(box.text.find("Key block added to key server database."), std::string::npos) << box.text;
    EXPECT_NE(TlsLog("good").find("\"POST /pks/add HTTP/1.0\""), std::string::npos) << TlsLog("good");
    ASSERT_TRUE(app.Close(20000));

    // A server that publishes an address only once its owner confirms it.
    gui::FaultServer server;
    // The scripted server listens on a port agreed through the environment, and the requests sent
    // to the TLS address arrive here decrypted. That is how a test can read the exact bytes.
    ASSERT_TRUE(server.Start(EnvPort("CORVANE_FAULT_PORT")));
    server.SetText("HTTP/1.0 200 OK\r\nContent-type: text/plain\r\n\r\nUpload successful. A verification e-mail "
                   "has been sent to bob@example.org.");
    server.SetAnswer(gui::FaultServer::Answer::Text);
    UseField(Tls("CORVANE_TLS_SCRIPTED_PORT"), false);
    Start();
    ASSERT_NO_FATAL_FAILURE(SendBobsKey());
    box = AnswerBox();
    EXPECT_EQ(box.caption, "Server response");
    EXPECT_EQ(box.text.rfind("The server sent a confirmation request to bob@example.org.\n", 0), 0u) << box.text;
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    std::string host = "localhost:" + std::to_string(EnvPort("CORVANE_TLS_SCRIPTED_PORT"));
    EXPECT_EQ(requests[0].rfind("POST /pks/add HTTP/1.0\r\nHost: " + host + "\r\nAccept: */*\r\n", 0), 0u)
        << requests[0];
    // The key is sent as a form field after the blank line that ends the headers, with the blanks
    // of its armor line turned into "+".
    EXPECT_NE(requests[0].find("\r\n\r\nkeytext=-----BEGIN+PGP+PUBLIC+KEY+BLOCK-----"), std::string::npos);
}

// When the usual look-up misses and the search is an e-mail address, the program asks a second
// path by address. The test goes this way once with the listing and once without.
TEST_F(KeyServerTls, EmailLookUpWhereTheServerHasNoListing) {
    const char key[] =
        "-----BEGIN PGP PUBLIC KEY BLOCK-----\r\nComment: quinn@example.org\r\n\r\nmQBNAzHvKZQAAAECAL\r\n"
        "-----END PGP PUBLIC KEY BLOCK-----";
    gui::FaultServer server;
    ASSERT_TRUE(server.Start(EnvPort("CORVANE_FAULT_PORT")));
    server.SetAnswer(gui::FaultServer::Answer::Text);
    server.SetTextFor("GET /pks/lookup", "HTTP/1.0 404 Not Found\r\nContent-type: text/plain\r\n\r\nNot found");
    // The blank at the end of the prefix belongs to the match: only a request for exactly this
    // path gets the key.
    server.SetTextFor("GET /vks/v1/by-email/quinn@example.org ",
                      std::string("HTTP/1.0 200 OK\r\nContent-type: application/pgp-keys\r\n\r\n") + key + "\r\n");
    UseField(Tls("CORVANE_TLS_SCRIPTED_PORT"), true);
    Start();
    Retrieve("quinn@example.org");
    HWND question = WaitWindow("Download this key?");
    ASSERT_TRUE(question) << "no question";
    std::string shown = gui::TextOf(gui::Child(question, 1064));
    // There is no listing to show, so the question says so and shows the key that the second
    // look-up has already brought.
    EXPECT_EQ(shown.rfind("The server has no key listing for quinn@example.org.", 0), 0u) << shown;
    EXPECT_NE(shown.find("-----BEGIN PGP PUBLIC KEY BLOCK-----"), std::string::npos) << shown;
    ASSERT_TRUE(gui::ClickChild(question, IDCANCEL));  // "Yes"
    EXPECT_EQ(KeyAddedByPgp(), key);
    std::vector<std::string> requests = server.Requests();
    // Two requests and no third: after "Yes" the key already received is used and not fetched
    // again.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].rfind("GET /pks/lookup?op=vindex&fingerprint=on&search=quinn@example.org HTTP/1.0\r\n", 0),
              0u) << requests[0];
    EXPECT_EQ(requests[1].rfind("GET /vks/v1/by-email/quinn@example.org HTTP/1.0\r\nHost: localhost:", 0), 0u)
        << requests[1];
    ASSERT_TRUE(app.Close(20000));

    // Without the listing: the download's miss leads to the look-up, whose key is added at once.
    ::DeleteFileA((pgp + "pgpstub.log").c_str());
    ::DeleteFileA((pgp + "received.asc").c_str());
    UseField(Tls("CORVANE_TLS_SCRIPTED_PORT"), false);
    Start();
    Retrieve("quinn@example.org");
    EXPECT_EQ(KeyAddedByPgp(), key);
    requests = server.Requests();
    // The server was not restarted and still holds the first two requests, so this part is checked
    // at 2 and 3.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].rfind("GET /pks/lookup?op=get&exact=on&search=quinn@example.org HTTP/1.0\r\n", 0), 0u)
        << requests[2];
    EXPECT_EQ(requests[3].rfind("GET /vks/v1/by-email/quinn@example.org ", 0), 0u) << requests[3];
}

// Typed texts that are almost e-mail addresses: each reaches the TLS server only encoded, inside its
// one parameter or path segment of the one request line; only real addresses go on to the look-up
// by address, and PGP is given nothing but the key file that came back.
struct HostileSearch {
    // Goes into the prompt exactly like this, with line breaks and percent signs.
    std::string typed;
    std::string search;   // the encoded search parameter
    std::string byEmail;  // the look-up's encoded path segment; empty: no address, no look-up
};

struct KeyServerTlsHostile : public KeyServerTls {
    // Runs all texts through one Corvane and one server, so requests and PGP runs add up.
    // KeyAddedByPgp cannot be used here, because it expects a single run in the log. The look-up
    // always misses, which is what makes the program decide whether the text is an address.
    void ExpectRequests(const std::vector<HostileSearch>& cases) {
        const char key[] =
            "-----BEGIN PGP PUBLIC KEY BLOCK-----\r\n\r\nmQBNAzHvKZQAAAECAL\r\n-----END PGP PUBLIC KEY BLOCK-----";
        gui::FaultServer server;
        ASSERT_TRUE(server.Start(EnvPort("CORVANE_FAULT_PORT")));
        server.SetAnswer(gui::FaultServer::Answer::Text);
        server.SetTextFor("GET /pks/lookup", "HTTP/1.0 404 Not Found\r\nContent-type: text/plain\r\n\r\nNot found");
        server.SetTextFor("GET /vks/v1/by-email/",
                          std::string("HTTP/1.0 200 OK\r\nContent-type: application/pgp-keys\r\n\r\n") + key + "\r\n");
        UseField(Tls("CORVANE_TLS_SCRIPTED_PORT"), false);
        Start();
        // How many requests and add runs the earlier cases have left; the entries of the current
        // case begin right after them.
        size_t requests = 0, adds = 0;
        const std::string host = "localhost:" + std::to_string(EnvPort("CORVANE_TLS_SCRIPTED_PORT"));
        for (const HostileSearch& c : cases) {
            SCOPED_TRACE(c.typed);
            Retrieve(c.typed);
            // No address means that the miss is the end: an error box and no PGP run. For an
            // address the key comes back and is added, and the console has to be closed before the
            // next case.
            if (c.byEmail.empty()) {
                EXPECT_EQ(AnswerBox().caption, "Corvane Error");
            } else {
                ASSERT_TRUE(gui::WaitUntil([&] { return Runs().size() == adds + 1; }, kStepsMs)) << "no key was added";
                ++adds;
                EXPECT_TRUE(corvane::AnswerConsolePause(app.Pid()));
                EXPECT_TRUE(gui::WaitUntil([&] { return gui::ChildProcesses(app.Pid(), "cmd.exe").empty(); }));
            }
            AnswerAllBoxes();
            std::vector<std::string> seen = server.Requests();
            // One request for a plain search, two when the look-up by address follows. A line
            // break that got through would show as a changed request line or an extra request.
            ASSERT_EQ(seen.size(), requests + (c.byEmail.empty() ? 1 : 2));
            EXPECT_EQ(seen[requests].rfind("GET /pks/lookup?op=get&exact=on&search=" + c.search +
                                               " HTTP/1.0\r\nHost: " + host + "\r\nAccept: */*\r\n", 0),
                      0u) << seen[requests];
            if (!c.byEmail.empty()) {
                EXPECT_EQ(seen[requests + 1].rfind("GET /vks/v1/by-email/" + c.byEmail + " HTTP/1.0\r\nHost: " +
                                                       host + "\r\nAccept: */*\r\n", 0),
                          0u) << seen[requests + 1];
            }
            requests = seen.size();
        }
        // Nothing typed became a batch line's option or argument: every run is the add of the key file.
        for (const StubRun& run : Runs()) EXPECT_EQ(run.args, (std::vector<std::string>{"-ka", "m.tmp"}));
        // One add for each real address and none for the other texts.
        EXPECT_EQ(Runs().size(), adds);
    }
};

TEST_F(KeyServerTlsHostile, TextsThatAreNoAddressAreOnlySearchedFor) {
    // One character more than the 64 that the part of an e-mail address before the "@" may have.
    const std::string longLocal(65, 'a');
    // Each text looks like an address at first sight but has a blank, a slash, a percent sign or
    // too long a name. A typed "%" is itself encoded, so "%0D%0A" becomes "%250D%250A" and does
    // not turn into a line break when the server decodes it.
    ExpectRequests({
        {"quinn @example.org\r\n-kr x", "quinn+@example.org%0D%0A-kr+x", ""},
        {"quinn@example.org%0D%0AHost: evil", "quinn@example.org%250D%250AHost%3A+evil", ""},
        {"quinn@example.org/../../x", "quinn@example.org%2F..%2F..%2Fx", ""},
        {longLocal + "@example.org", longLocal + "@example.org", ""},
    });
}

TEST_F(KeyServerTlsHostile, AddressesWithHostileLocalPartsStayOnePathSegment) {
    // These are real addresses although they look like options or paths. "/" becomes "%2F", so
    // "/../" cannot climb out of the path segment, and "+" becomes "%2B", since a bare "+" in a
    // query means a blank.
    ExpectRequests({
        {"-kr/../100%@example.org", "-kr%2F..%2F100%25@example.org", "-kr%2F..%2F100%25@example.org"},
        {"+batchmode@example.org", "%2Bbatchmode@example.org", "%2Bbatchmode@example.org"},
    });
}

// Each refusal says why, no request reaches the server, and nothing reaches PGP.
TEST_F(KeyServerTls, RefusedCertificatesAndAServerThatHangsUp) {
    gui::FaultServer hangsUp;
    ASSERT_TRUE(hangsUp.Start());
    hangsUp.SetAnswer(gui::FaultServer::Answer::Empty);
    struct Refusal {
        // For the three certificate cases this is also the name of the server's log.
        const char* name;
        std::string field;
        std::string reason;
    };
    const std::vector<Refusal> cases = {
        {"self", Tls("CORVANE_TLS_SELF_SIGNED_PORT"),
         "refused:\nthe certificate's issuer is unknown (no trusted authority signed it)."},
        {"wrong", Tls("CORVANE_TLS_WRONG_NAME_PORT"), "refused:\nthe certificate is for another host name (wrong name)."},
        {"expired", Tls("CORVANE_TLS_EXPIRED_PORT"), "refused:\nthe certificate has expired or is not valid yet."},
        {"hangs up", "hkps://localhost:" + std::to_string(hangsUp.Port()),
         "failed:\nthe server closed the connection during the TLS handshake."},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        UseField(c.field, true);
        Start();
        Retrieve("0xA44B2FFBBDDE8A3A");
        gui::MessageBoxInfo box = AnswerBox();
        EXPECT_EQ(box.caption, "Corvane Error");
        std::string port = c.field.substr(c.field.rfind(':') + 1);
        EXPECT_EQ(box.text, "Network error.\nSecure connection to host localhost:" + port + " " + c.reason);
        gui::MessageBoxInfo more;
        EXPECT_FALSE(gui::WaitForMessageBox(app.Pid(), more, 300)) << "second box: " << more.text;
        ASSERT_TRUE(app.Close(20000));
        if (std::string(c.name) != "hangs up") {
            // The certificate is checked before the request is sent, so the log of the refused
            // server must stay empty.
            EXPECT_EQ(TlsLog(c.name), "") << "a request reached the server";
        }
    }
    EXPECT_EQ(hangsUp.Requests().size(), 1u);
    // 0x16 is the first byte of a TLS handshake record. The server got the client's hello and no
    // readable request.
    EXPECT_EQ(hangsUp.Requests()[0].rfind("\x16", 0), 0u) << "no TLS hello";
    EXPECT_TRUE(Runs().empty()) << "PGP was given something";
}

// The server accepts the connection but does not answer the hello, so the handshake waits until
// Cancel ends it. The status and Stalled() together make sure that Cancel comes at that point.
TEST_F(KeyServerTls, CancelDuringTheHandshake) {
    gui::FaultServer server;
    ASSERT_TRUE(server.Start());
    server.SetAnswer(gui::FaultServer::Answer::Silent);
    UseField("hkps://127.0.0.1:" + std::to_string(server.Port()), false);
    Start();
    Retrieve("0xC");
    HWND progress = nullptr;
    ASSERT_TRUE(gui::WaitUntil([&] { return (progress = ProgressWindow()) != nullptr; }));
    ASSERT_TRUE(gui::WaitUntil([&] { return Status(progress) == "TLS: Securing the connection to host 127.0.0.1..."; },
                               kStepsMs));
    ASSERT_TRUE(gui::WaitUntil([&] { return server.Stalled() == 1; }, kStepsMs));
    ASSERT_TRUE(gui::ClickChild(progress, IDCANCEL));
    EXPECT_TRUE(Gone(progress, gui::kTimeoutMs)) << "the window stays";
    EXPECT_TRUE(gui::WaitUntil([&] { return server.Stalled() == 0; })) << "the connection stays open";
    gui::MessageBoxInfo box;
    EXPECT_FALSE(gui::WaitForMessageBox(app.Pid(), box, 1000)) << box.text;
    ExpectWorkerEnded();
}

// The limits on headers and size and the cancel during a read must hold over TLS as they do on a
// plain connection; the boxes have the same texts.
TEST_F(KeyServerTls, HostileAnswersOverTls) {
    gui::FaultServer server;
    ASSERT_TRUE(server.Start(EnvPort("CORVANE_FAULT_PORT")));
    UseField(Tls("CORVANE_TLS_SCRIPTED_PORT"), false);
    Start();
    const std::vector<FaultCase> cases = {
        {"endless headers", gui::FaultServer::Answer::EndlessHeaders, "Corvane Error",
         "Network error.\nInvalid HTTP response.\nThe headers do not end."},
        {"20 MiB", gui::FaultServer::Answer::Huge, "Corvane Error",
         "Network error.\nInvalid HTTP response.\nThe answer is larger than 16 MiB."},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetAnswer(c.answer);
        Retrieve("0xD");
        gui::MessageBoxInfo box = AnswerBox();
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.text, c.text);
    }
    // The same server and the same Corvane go on, now with an answer that stops halfway.
    server.SetAnswer(gui::FaultServer::Answer::Stall);
    Retrieve("0xE");
    ASSERT_TRUE(gui::WaitUntil([&] { return server.Stalled() == 1; }, kStepsMs));
    HWND progress = ProgressWindow();
    ASSERT_TRUE(progress);
    ASSERT_TRUE(gui::WaitUntil([&] { return Status(progress) == "Reading server response..."; }, kStepsMs));
    ASSERT_TRUE(gui::ClickChild(progress, IDCANCEL));
    EXPECT_TRUE(Gone(progress, gui::kTimeoutMs)) << "Cancel did not end the wait";
    EXPECT_TRUE(gui::WaitUntil([&] { return server.Stalled() == 0; }));
    gui::MessageBoxInfo box;
    EXPECT_FALSE(gui::WaitForMessageBox(app.Pid(), box, 1000)) << box.text;
    EXPECT_TRUE(Runs().empty());
}

// "hkp://" is the plain client as it always was: the same request bytes, no Host line.
TEST_F(KeyServer, AnHkpAddressSendsThePlainRequest) {
    gui::FaultServer server;
    ASSERT_TRUE(server.Start());
    server.SetAnswer(gui::FaultServer::Answer::Redirect);
    // The stored port is 1, yet the request arrives: the port in the address goes first. The slash
    // at the end does no harm.
    UseServer("hkp://127.0.0.1:" + std::to_string(server.Port()) + "/", 1, false);
    Start();
    Retrieve("0x1");
    gui::MessageBoxInfo box = AnswerBox();
    EXPECT_EQ(box.text, "Network error.\nHost \"127.0.0.1\" responded:\n302 Found");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], "GET /pks/lookup?op=get&exact=on&search=0x1 HTTP/1.0\r\nAccept: */*\r\n"
                                    "Accept-Language: en\r\nUser-Agent: Corvane\r\n\r\n");
    ASSERT_TRUE(app.Close(20000));

    // An address the options page would refuse, set by other means: said, and nothing is asked.
    UseServer("https://127.0.0.1:" + std::to_string(server.Port()), 1, false);
    Start();
    Retrieve("0x2");
    box = AnswerBox();
    EXPECT_EQ(box.caption, "Corvane Error");
    EXPECT_EQ(box.text, "Network error.\nA key server address starts with hkp:// or hkps://, as in hkps://host[:port].");
    EXPECT_EQ(server.Requests().size(), 1u);
    ExpectWorkerEnded();
}

}  // namespace
