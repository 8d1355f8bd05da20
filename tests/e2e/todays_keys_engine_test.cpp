// Today's (version 4) keys in the real Corvane.exe with the real adapter, against Debian's gpg 2.2
// run natively in a home of the test's own: correspondents' keys added from a dropped file and
// from the clipboard and a message to them that gpg reads; one's own key pair brought from gpg on
// the clipboard, its messages decrypted and its clear signature checked; a key made with "Generate a new key...",
// signed with and checked by gpg.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_gpg.h"
#include "real_engine_fixture.h"

namespace {

using namespace real_engine;

constexpr int kKindColumn = 4;

std::string Crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
        out += c;
    }
    return out;
}

std::string NoCr(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class TodaysKeysEngine : public RealEngine {
protected:
    void SetUp() override {
        const std::string engine = gui::ToWinPath(gui::Env("CORVANE_ENGINE_DIR"));
        if (!gui::FileExists(engine + "\\rnp\\lib\\librnp.a")) {
            std::string reason;
            gui::ReadFileText(engine + "\\rnp-unavailable.txt", reason);
            GTEST_SKIP() << "the engine for today's keys (RNP) is not built here: "
                         << (reason.empty() ? "no librnp.a" : reason);
        }
        if (!peer.Why().empty()) GTEST_SKIP() << peer.Why();
        RealEngine::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(gui::ReadFileText(pgp + "\\pubring.pgp", pgp26Ring));
    }
    void TearDown() override {
        RealEngine::TearDown();
        // PGP 2.6's rings never take a key of today's kind.
        std::string ring;
        if (!pgp26Ring.empty() && gui::ReadFileText(pgp + "\\pubring.pgp", ring)) {
            EXPECT_EQ(ring, pgp26Ring) << "pubring.pgp changed";
        }
    }
    // gpg 2.2's lines, which must all succeed.
    void Peer(const std::string& lines) { ASSERT_TRUE(peer.Run(lines)) << peer.Log(); }
    std::string Fingerprint(const std::string& name) {
        std::string text = NoCr(peer.Read(name + ".fpr"));
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    static int IndexOf(const std::vector<std::vector<std::string>>& rows, const std::string& userId) {
        for (size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].empty() && rows[i][0] == userId) return static_cast<int>(i);
        return -1;
    }
    static const std::vector<std::string>* RowOf(const std::vector<std::vector<std::string>>& rows,
                                                 const std::string& userId) {
        const int i = IndexOf(rows, userId);
        return i < 0 ? nullptr : &rows[static_cast<size_t>(i)];
    }
    static std::string Cell(const std::vector<std::string>* row, size_t column) {
        return row && column < row->size() ? (*row)[column] : "<none>";
    }
    // The row's short key ID, size and kind (trust is the adapter's).
    static std::vector<std::string> Shown(const std::vector<std::string>* row) {
        return {Cell(row, 1), Cell(row, 3), Cell(row, kKindColumn)};
    }
    // "Extract" on the key's row of a newly opened public key ring window (of count rows); the
    // block it puts on the clipboard is written into gpg 2.2's home as name.
    void ExtractTo(const std::string& userId, size_t count, const std::string& name) {
        gui::PostCommand(app.Main(), kPublicKeyRing);
        HWND window = Wait("Public key ring");
        ASSERT_TRUE(window);
        HWND keys = gui::Child(window, kRecipientList);
        ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListViewCount(keys) == static_cast<int>(count); }));
        ASSERT_TRUE(gui::ChooseOnRow(app.Pid(), window, keys, IndexOf(gui::ReadListView(keys), userId), kExtractKey));
        ASSERT_TRUE(ClipboardStartsWith("-----BEGIN PGP PUBLIC KEY BLOCK-----")) << Clipboard();
        CloseWith(window, IDCANCEL, "Public key ring");
        ASSERT_TRUE(gui::WriteFileText(peer.Win(name), Clipboard()));
    }
    static std::string ShortId(const std::string& fingerprint) {
        return fingerprint.size() == 40 ? "0x" + fingerprint.substr(32) : "<no fingerprint>";
    }

    HostGpg peer;
    std::string pgp26Ring;
};

TEST_F(TodaysKeysEngine, CorrespondentsKeysFromADroppedFileAndTheClipboardAndAMessageToThemThatGpgReads) {
    Peer("g --passphrase '' --quick-gen-key 'Ann Today <ann@today.example>' future-default default 0\n"
         "g --with-colons --list-keys ann@today.example | awk -F: '/^fpr/{print $10; exit}' > ann.fpr\n"
         "g --passphrase '' --quick-gen-key 'Rob Today <rob@today.example>' rsa2048 sign 0\n"
         "g --with-colons --list-keys rob@today.example | awk -F: '/^fpr/{print $10; exit}' > rob.fpr\n"
         "g --passphrase '' --quick-add-key \"$(cat rob.fpr)\" rsa2048 encr 0\n"
         "g --export ann@today.example > ann.gpg\n"
         "g -a --export rob@today.example > rob.asc\n");
    const std::string ann = Fingerprint("ann"), rob = Fingerprint("rob");
    Start(nullptr);

    // Ann's binary key file, dropped as today's programs name it.
    const std::string file = work + "\\ann.gpg";
    ASSERT_TRUE(::CopyFileA(peer.Win("ann.gpg").c_str(), file.c_str(), FALSE));
    ASSERT_TRUE(gui::DropFiles(app.Main(), {file}));
    EXPECT_TRUE(corvane::AnswerBatchPause(app.Pid(), 60000));
    ASSERT_TRUE(RunEnded());
    // Rob's armored key, pasted into a mail's text.
    ASSERT_TRUE(gui::SetClipboardText("Rob's key:\r\n" + Crlf(peer.Read("rob.asc")) + "Regards\r\n"));
    LetTheViewerSee();
    gui::PostCommand(app.Main(), kEncrypt);
    std::string caption;
    gui::AnswerNextMessageBox(app.Pid(), IDYES, &caption);
    EXPECT_EQ(caption, "PGP key found");
    EXPECT_TRUE(corvane::AnswerBatchPause(app.Pid(), 60000));
    ASSERT_TRUE(RunEnded());

    const auto rows = KeyRingRows(kPublicKeyRing, "Public key ring", 4);
    EXPECT_EQ(Shown(RowOf(rows, "Ann Today <ann@today.example>")), (std::vector<std::string>{ShortId(ann), "255", "v4"}));
    EXPECT_EQ(Shown(RowOf(rows, "Rob Today <rob@today.example>")), (std::vector<std::string>{ShortId(rob), "2048", "v4"}));
    EXPECT_EQ(Cell(RowOf(rows, kDemoUser), kKindColumn), "PGP 2.6");

    // One message to both, which gpg 2.2 decrypts with either key.
    const std::string text = "Hello Ann, hello Rob,\r\nthe plan stands.\r\n";
    ASSERT_TRUE(gui::SetClipboardText(text));
    LetTheViewerSee();
    gui::PostCommand(app.Main(), kEncrypt);
    HWND dialog = Wait("Recipient");
    ASSERT_TRUE(dialog) << "no recipient dialog";
    HWND list = gui::Child(dialog, kRecipientList);
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListViewCount(list) == 4; }));
    const auto shown = gui::ReadListView(list);
    bool first = true;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].empty() || shown[i][0].find("Today") == std::string::npos) continue;
        ASSERT_TRUE(gui::SelectListViewRow(list, static_cast<int>(i), first));
        first = false;
    }
    ASSERT_TRUE(gui::ClickChild(dialog, IDOK));
    ASSERT_TRUE(ClipboardStartsWith("-----BEGIN PGP MESSAGE-----\r\n")) << Clipboard();
    ASSERT_TRUE(gui::WriteFileText(peer.Win("both.asc"), Clipboard()));
    Peer("g --status-fd 3 -o both.txt -d both.asc 3> both.status");
    const std::string status = peer.Read("both.status");
    EXPECT_EQ(Count(status, "[GNUPG:] ENC_TO "), 2u) << status;
    EXPECT_NE(status.find("[GNUPG:] DECRYPTION_OKAY"), std::string::npos) << status;
    EXPECT_EQ(NoCr(peer.Read("both.txt")), NoCr(text));
}

// Her key pair comes with a friend's public key in one export; "Sign" on the friend's key then
// certifies it with her key of today's kind (she has no default key, and PGP 2.6's demo keys
// cannot certify it), which gpg 2.2 checks good.
TEST_F(TodaysKeysEngine, OnesOwnKeyFromGpgDecryptsChecksAndCertifies) {
    Peer("g --passphrase 'mia pass' --quick-gen-key 'Mia Today <mia@today.example>' future-default default 0\n"
         "g --passphrase '' --quick-gen-key 'Cal Today <cal@today.example>' future-default default 0\n"
         "{ g -a --export mia@today.example cal@today.example;"
         " g -a --passphrase 'mia pass' --export-secret-keys mia@today.example; } > mia.asc\n"
         "printf 'For Mia only.\\r\\nSecond line.\\r\\n' > letter.txt\n"
         "g -a -r mia@today.example -o letter.asc -e letter.txt\n"
         "printf 'I agree to the plan.\\n' | g --passphrase 'mia pass' --digest-algo SHA512 --clearsign > signed.asc\n");
    Start(nullptr);

    // Her key pair as another program exports it, the public block and then the private one,
    // copied to the clipboard: added whole, after the secret key warning.
    ASSERT_TRUE(gui::SetClipboardText(Crlf(peer.Read("mia.asc"))));
    LetTheViewerSee();
    gui::PostCommand(app.Main(), kEncrypt);
    std::string warning = gui::AnswerNextMessageBox(app.Pid(), IDYES);
    EXPECT_EQ(warning.rfind("PGP private key was found on clipboard.", 0), 0u) << warning;
    EXPECT_TRUE(corvane::AnswerBatchPause(app.Pid(), 60000));
    ASSERT_TRUE(RunEnded());
    const auto secret = KeyRingRows(kPrivateKeyRing, "Private key ring", 3);
    EXPECT_EQ(Cell(RowOf(secret, "Mia Today <mia@today.example>"), kKindColumn), "v4") << "her secret key is not listed";

    ASSERT_TRUE(gui::SetClipboardText(Crlf(peer.Read("letter.asc"))));
    DecryptWith("mia pass");
    EXPECT_TRUE(gui::WaitUntil([&] { return Clipboard() == "For Mia only.\r\nSecond line.\r\n"; }, 60000)) << Clipboard();
    EXPECT_EQ(FilesHolding(pgp, "mia pass"), std::vector<std::string>{});

    const std::string signedText = Crlf(peer.Read("signed.asc"));
    ASSERT_NE(signedText.find("\r\nHash: SHA512\r\n"), std::string::npos) << signedText;
    ASSERT_TRUE(gui::SetClipboardText(signedText));
    LetTheViewerSee();
    gui::PostCommand(app.Main(), kSignOrCheck);
    std::string good = ReadResults();
    EXPECT_NE(good.find("Good signature from user \"Mia Today <mia@today.example>\"."), std::string::npos) << good;

    std::string changed = signedText;
    changed.replace(changed.find("agree"), 5, "refuse");
    ASSERT_TRUE(RunEnded());
    ASSERT_TRUE(gui::SetClipboardText(changed));
    LetTheViewerSee();
    gui::PostCommand(app.Main(), kSignOrCheck);
    std::string bad = ReadResults();
    EXPECT_NE(bad.find("Bad signature from user \"Mia Today <mia@today.example>\"."), std::string::npos) << bad;

    ASSERT_TRUE(RunEnded());
    gui::PostCommand(app.Main(), kPublicKeyRing);
    HWND window = Wait("Public key ring");
    ASSERT_TRUE(window);
    HWND keys = gui::Child(window, kRecipientList);
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListViewCount(keys) == 4; }));
    const int cal = IndexOf(gui::ReadListView(keys), "Cal Today <cal@today.example>");
    ASSERT_TRUE(gui::ChooseOnRow(app.Pid(), window, keys, cal, kSignKey));
    ASSERT_TRUE(corvane::TypeIntoConsole(app.Pid(), "y\\rmia pass\\r", 60000));
    EXPECT_TRUE(corvane::AnswerBatchPause(app.Pid(), 60000));
    ASSERT_TRUE(ConsoleClosed());
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::IsShown(window); }, 30000));
    CloseWith(window, IDCANCEL, "Public key ring");
    ASSERT_NO_FATAL_FAILURE(ExtractTo("Cal Today <cal@today.example>", 4, "cal.asc"));
    Peer("g --import cal.asc\ng --with-colons --check-sigs cal@today.example > cal.sigs");
    // A good certification ("sig:!:") by her key on Cal's user ID.
    const std::string sigs = NoCr(peer.Read("cal.sigs"));
    bool certified = false;
    for (size_t at = 0; at < sigs.size();) {
        size_t end = sigs.find('\n', at);
        const std::string line = sigs.substr(at, end == std::string::npos ? std::string::npos : end - at);
        certified = certified || (line.rfind("sig:!:", 0) == 0 && line.find(":Mia Today <mia@today.example>:") != std::string::npos);
        at = end == std::string::npos ? sigs.size() : end + 1;
    }
    EXPECT_TRUE(certified) << sigs;
    EXPECT_EQ(FilesHolding(pgp, "mia pass"), std::vector<std::string>{});
}

// A new user's key of today's kind: "Generate a new key..." answered in its console (Enter takes
// the Ed25519 key), listed in both windows, chosen as the sender of a clear signature, and
// extracted for a correspondent whose gpg 2.2 finds the signature good.
TEST_F(TodaysKeysEngine, ANewKeyOfTodaysKindSignsAndGpgChecksTheSignature) {
    const char kNewUser[] = "New Today <new@today.example>";
    Start(nullptr);
    gui::PostCommand(app.Main(), kGenerateKey);
    ASSERT_TRUE(corvane::TypeIntoConsole(app.Pid(), std::string("\\r") + kNewUser + "\\rnew secret\\rnew secret\\r", 60000));
    std::string ring;
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ReadFileText(pgp + "\\pubring.gpg", ring) &&
                                            ring.find(kNewUser) != std::string::npos; }, 120000));
    EXPECT_TRUE(corvane::AnswerBatchPause(app.Pid(), 60000));
    ASSERT_TRUE(RunEnded());

    const auto pub = KeyRingRows(kPublicKeyRing, "Public key ring", 3);
    const auto sec = KeyRingRows(kPrivateKeyRing, "Private key ring", 3);
    ASSERT_NE(RowOf(pub, kNewUser), nullptr) << "the new key is not in the public key ring window";
    ASSERT_NE(RowOf(sec, kNewUser), nullptr) << "the new key is not in the private key ring window";
    EXPECT_EQ(Shown(RowOf(pub, kNewUser)), Shown(RowOf(sec, kNewUser)));
    EXPECT_EQ(Cell(RowOf(pub, kNewUser), 3), "255");
    EXPECT_EQ(Cell(RowOf(pub, kNewUser), kKindColumn), "v4");

    // Without a default key Corvane asks who signs.
    ASSERT_TRUE(gui::SetClipboardText("Signed with my new key.\r\n"));
    LetTheViewerSee();
    gui::PostCommand(app.Main(), kSignOrCheck);
    ASSERT_NO_FATAL_FAILURE(ChooseRecipient(kNewUser, "Sender"));
    HWND dialog = Wait("Pass phrase");
    ASSERT_TRUE(dialog) << "no pass phrase dialog";
    ASSERT_TRUE(gui::SetTextOf(gui::Child(dialog, kPassPhraseEdit), "new secret"));
    ASSERT_TRUE(gui::ClickChild(dialog, IDOK));
    ASSERT_TRUE(ClipboardStartsWith("-----BEGIN PGP SIGNED MESSAGE-----\r\nHash: SHA")) << Clipboard();
    ASSERT_TRUE(gui::WriteFileText(peer.Win("signed.asc"), Clipboard()));
    ASSERT_TRUE(RunEnded());

    // Extracted from the key ring window, the key is what gpg 2.2 imports.
    ASSERT_NO_FATAL_FAILURE(ExtractTo(kNewUser, 3, "new.asc"));
    Peer("g --import new.asc\ng --status-fd 3 --verify signed.asc 3> verify.status");
    const std::string status = peer.Read("verify.status");
    EXPECT_NE(status.find(std::string("[GNUPG:] GOODSIG ")), std::string::npos) << status;
    EXPECT_NE(status.find(kNewUser), std::string::npos) << status;
}

}  // namespace
