// The real Corvane.exe with the real engine: the PGP 2.6 adapter and GnuPG 1.4 in a PGP folder
// with the demo key pairs. What Corvane makes must come back: encrypted text decrypts with the
// pass phrase typed into Corvane's dialog, signatures check good, changed text checks bad, a
// key added from the clipboard shows in the key ring window, and a key made with "Generate a new
// key..." is listed and used at once.
#include "real_engine_fixture.h"
#include "modern_rings.h"

namespace {

using namespace real_engine;

TEST_F(RealEngine, EncryptToARecipientThenDecryptWithThePassPhraseDialog) {
    const std::string text = "Hello Second,\r\nthe engine is real.\r\n- a dashed line\r\n";
    Start(nullptr);
    std::string cipher = EncryptToSecond(text);
    ASSERT_FALSE(cipher.empty()) << Clipboard();
    EXPECT_EQ(cipher.find("engine is real"), std::string::npos);

    DecryptWith(kSecondPass);
    ASSERT_TRUE(gui::WaitUntil([&] { return Clipboard() == text; }, 60000)) << Clipboard();

    // Neither Corvane's folder nor the PGP folder keeps the pass phrase or a temporary file. The
    // clipboard is filled before the temporary files are wiped: reading them meanwhile would hold
    // them open and make Corvane's wipe fail.
    for (const char* name : {"m.tmp", "m.txt", "m.asc", "~corvane.out", "proceed.bat"})
        EXPECT_TRUE(gui::WaitUntil([&] { return !gui::FileExists(work + "\\" + name); })) << name;
    EXPECT_EQ(FilesHolding(work, kSecondPass), std::vector<std::string>{});
    EXPECT_EQ(FilesHolding(pgp, kSecondPass), std::vector<std::string>{});
}

// A wrong pass phrase leaves no text, so Corvane reports the missing output and keeps the
// clipboard; PGP 2.6.3i's conventional message decrypts with the right one.
TEST_F(RealEngine, EachKeyHasItsOwnPassPhraseAndARefusedOneIsAskedOnceMore) {
    const std::string text = "For Second only.\r\n";
    gui::reg::WriteString(corvane::kSettingsKey, "DefaultUserID", "demo@corvane.example");
    Start(nullptr);
    const std::string sealed = EncryptToSecond(text);
    ASSERT_FALSE(sealed.empty()) << Clipboard();

    // Clear-signing as Corvane Demo asks for its pass phrase, naming it.
    ASSERT_TRUE(gui::SetClipboardText("Signed by the demo.\r\n"));
    LetTheViewerSee();
    gui::PostCommand(app.Main(), kSignOrCheck);
    HWND dialog = Wait("Pass phrase");
    ASSERT_TRUE(dialog) << "no pass phrase dialog";
    std::string prompt = gui::TextOf(gui::Child(dialog, kPassPhrasePrompt));
    EXPECT_EQ(prompt.rfind(std::string("Pass phrase for ") + kDemoUser + ", key ID 0x", 0), 0u) << prompt;
    gui::SaveWindowShot(dialog, "real-engine-pass-phrase-names-the-key");
    ASSERT_TRUE(gui::SetTextOf(gui::Child(dialog, kPassPhraseEdit), kDemoPass));
    ASSERT_TRUE(gui::ClickChild(dialog, IDOK));
    ASSERT_TRUE(ClipboardStartsWith("-----BEGIN PGP SIGNED MESSAGE-----")) << Clipboard();

    // Second Demo's message asks for Second Demo's; a wrong one brings the dialog back once,
    // then the error leads with the cause and without PGP's contradicting line.
    ASSERT_TRUE(gui::SetClipboardText(sealed));
    LetTheViewerSee();
    gui::PostCommand(app.Main(), kDecrypt);
    HWND first = Wait("Pass phrase");
    ASSERT_TRUE(first) << "no pass phrase dialog";
    ASSERT_TRUE(gui::SetTextOf(gui::Child(first, kPassPhraseEdit), "not it"));
    ASSERT_TRUE(gui::ClickChild(first, IDOK));
    ASSERT_TRUE(gui::WaitUntil([first] { return !::IsWindow(first); }, 30000));
    dialog = Wait("Pass phrase");
    ASSERT_TRUE(dialog) << "the dialog did not come back";
    prompt = gui::TextOf(gui::Child(dialog, kPassPhrasePrompt));
    EXPECT_EQ(prompt.rfind("Wrong pass phrase for Second Demo <second@corvane.example>, key ID 0x", 0), 0u) << prompt;
    gui::SaveWindowShot(dialog, "real-engine-wrong-pass-phrase-dialog");
    ASSERT_TRUE(gui::SetTextOf(gui::Child(dialog, kPassPhraseEdit), "still not it"));
    ASSERT_TRUE(gui::ClickChild(dialog, IDOK));
    gui::MessageBoxInfo box;
    ASSERT_TRUE(gui::WaitForMessageBox(app.Pid(), box, 60000));
    EXPECT_EQ(box.caption, "Corvane Error 004");
    EXPECT_EQ(box.text.rfind("Wrong pass phrase for Second Demo.\n\nFile couldn't be opened.\nE5\n", 0), 0u) << box.text;
    EXPECT_EQ(box.text.find("You do not have the secret key"), std::string::npos) << box.text;
    gui::SaveWindowShot(box.window, "real-engine-error-leads-with-cause");
    gui::AnswerMessageBox(box.window, IDOK);
    EXPECT_EQ(Clipboard(), sealed);
    EXPECT_TRUE(gui::WaitUntil([&] { return !gui::FileExists(work + "\\m.txt"); })) << "m.txt left";

    // The right one now; Corvane Demo's stays held and is not asked for again.
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ChildProcesses(app.Pid(), "cmd.exe").empty(); }, 30000));
    DecryptWith(kSecondPass);
    ASSERT_TRUE(gui::WaitUntil([&] { return Clipboard() == text; }, 60000)) << Clipboard();
    ASSERT_TRUE(gui::SetClipboardText("Signed again.\r\n"));
    LetTheViewerSee();
    gui::PostCommand(app.Main(), kSignOrCheck);
    ASSERT_TRUE(ClipboardStartsWith("-----BEGIN PGP SIGNED MESSAGE-----")) << Clipboard();
}

TEST_F(RealEngine, AConventionalMessageIsReadWithThePassPhraseTypedInPgpsConsole) {
    // Only the genuine PGP 2.6.3i can make this one: it comes from the fixtures beside the clone.
    std::string conventional, plain;
    const std::string messages = gui::ToWinPath(gui::Env("CORVANE_FIXTURES")) + "\\pgp263\\messages\\";
    if (!gui::ReadFileText(messages + "conv.asc", conventional) || !gui::ReadFileText(messages + "msg.txt", plain)) {
        std::printf("PGP 2.6.3 fixtures not found (CORVANE_FIXTURES): the conventional message is left out\n");
        return;
    }
    // A key's pass phrase in the environment is not handed to it: PGP asks in its console.
    Start(kDemoPass);
    auto unix = [](std::string t) {
        t.erase(std::remove(t.begin(), t.end(), '\r'), t.end());
        return t;
    };
    ASSERT_TRUE(gui::SetClipboardText(conventional));
    LetTheViewerSee();
    gui::PostCommand(app.Main(), kDecrypt);
    ASSERT_TRUE(corvane::TypeIntoConsole(app.Pid(), "conv pass\\r", 30000));
    EXPECT_TRUE(gui::WaitUntil([&] { return unix(Clipboard()) == unix(plain); }, 60000)) << Clipboard();
}

TEST_F(RealEngine, EncryptAndSignThenDecryptShowsTheGoodSignature) {
    gui::reg::WriteString(corvane::kSettingsKey, "DefaultUserID", "demo@corvane.example");
    const std::string text = "Signed and sealed.\r\n";
    Start(kDemoPass);
    ASSERT_TRUE(gui::SetClipboardText(text));
    gui::PostCommand(app.Main(), kEncryptSign);
    ChooseRecipient("Corvane Demo");
    ASSERT_TRUE(ClipboardStartsWith("-----BEGIN PGP MESSAGE-----")) << Clipboard();

    LetTheViewerSee();
    gui::PostCommand(app.Main(), kDecrypt);
    std::string report = ReadResults();
    EXPECT_NE(report.find(std::string("Good signature from user \"") + kDemoUser + "\"."), std::string::npos) << report;
    EXPECT_NE(report.find("File has signature.  Public key is required to check signature."), std::string::npos);
    ASSERT_TRUE(gui::WaitUntil([&] { return Clipboard() == text; }, 60000)) << Clipboard();
}

TEST_F(RealEngine, ClearSignChecksGoodAndAChangedTextChecksBad) {
    gui::reg::WriteString(corvane::kSettingsKey, "DefaultUserID", "demo@corvane.example");
    Start(kDemoPass);
    ASSERT_TRUE(gui::SetClipboardText("meet at noon\r\n"));
    gui::PostCommand(app.Main(), kSignOrCheck);
    ASSERT_TRUE(ClipboardStartsWith("-----BEGIN PGP SIGNED MESSAGE-----\r\n\r\nmeet at noon\r\n")) << Clipboard();
    const std::string signedText = Clipboard();
    EXPECT_NE(signedText.find("-----BEGIN PGP SIGNATURE-----\r\nVersion: 2.6.3i\r\n"), std::string::npos);

    LetTheViewerSee();
    gui::PostCommand(app.Main(), kSignOrCheck);
    std::string good = ReadResults();
    EXPECT_NE(good.find(std::string("Good signature from user \"") + kDemoUser + "\"."), std::string::npos) << good;

    std::string changed = signedText;
    changed.replace(changed.find("noon"), 4, "nine");
    ASSERT_TRUE(gui::SetClipboardText(changed));
    LetTheViewerSee();
    gui::PostCommand(app.Main(), kSignOrCheck);
    std::string bad = ReadResults();
    EXPECT_NE(bad.find("WARNING: Bad signature, doesn't match file contents!"), std::string::npos) << bad;
    EXPECT_NE(bad.find(std::string("Bad signature from user \"") + kDemoUser + "\"."), std::string::npos) << bad;
}

TEST_F(RealEngine, FileEncryptDecryptDetachedSignAndCheck) {
    gui::reg::WriteString(corvane::kSettingsKey, "DefaultUserID", "demo@corvane.example");
    const std::string letter = "Quarterly figures: up.\r\n";
    ASSERT_TRUE(gui::WriteFileText(work + "\\letter.txt", letter));
    Start(kDemoPass);

    gui::PostCommand(app.Main(), kFileEncrypt);
    ChooseFile("Encrypt", "letter.txt");
    ChooseRecipient("Corvane Demo");
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::FileExists(work + "\\letter.pgp"); }, 60000));
    ASSERT_TRUE(RunEnded());
    // Decrypted in another folder, under the name stored in the message.
    const std::string inbox = gui::FreshDir("e2e-engine-inbox");
    ASSERT_TRUE(::CopyFileA((work + "\\letter.pgp").c_str(), (inbox + "\\letter.pgp").c_str(), FALSE));
    gui::PostCommand(app.Main(), kFileDecrypt);
    ChooseFile("Decrypt", inbox + "\\letter.pgp");
    std::string back;
    EXPECT_TRUE(gui::WaitUntil([&] { return gui::ReadFileText(inbox + "\\letter.txt", back) && back == letter; }, 60000))
        << back;
    ASSERT_TRUE(RunEnded());

    // The dialogs now open in the inbox, where the decryption left another letter.txt.
    gui::PostCommand(app.Main(), kFileSign);
    ChooseFile("Sign", work + "\\letter.txt");
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::FileExists(work + "\\letter.sig"); }, 60000));
    ASSERT_TRUE(RunEnded());
    gui::PostCommand(app.Main(), kFileCheck);
    ChooseFile("Select signature certificate file", work + "\\letter.sig");
    ChooseFile("Select signed file", work + "\\letter.txt");
    std::string good = ReadResults();
    EXPECT_NE(good.find(std::string("Good signature from user \"") + kDemoUser + "\"."), std::string::npos) << good;

    ASSERT_TRUE(gui::WriteFileText(work + "\\letter.txt", "Quarterly figures: down.\r\n"));
    gui::PostCommand(app.Main(), kFileCheck);
    ChooseFile("Select signature certificate file", work + "\\letter.sig");
    ChooseFile("Select signed file", work + "\\letter.txt");
    std::string bad = ReadResults();
    EXPECT_NE(bad.find(std::string("Bad signature from user \"") + kDemoUser + "\"."), std::string::npos) << bad;
}

TEST_F(RealEngine, AKeyAddedFromTheClipboardShowsInTheKeyRingWindow) {
    std::string block;
    Start(nullptr);
    ASSERT_NO_FATAL_FAILURE(AddOtto(block));

    gui::PostCommand(app.Main(), kPublicKeyRing);
    HWND window = Wait("Public key ring");
    ASSERT_TRUE(window) << "no key ring window";
    HWND list = gui::Child(window, kRecipientList);
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ListViewCount(list) == 3; }));
    const int otto = OttoRow(list);
    ASSERT_GE(otto, 0) << "the added key is not listed";

    // Extracted again, the key is the block it came in, listing line included.
    ASSERT_TRUE(gui::ChooseOnRow(app.Pid(), window, list, otto, kExtractKey));
    EXPECT_TRUE(gui::WaitUntil([&] { return Clipboard() == block; }, 60000)) << Clipboard();
    gui::ClickChild(window, IDCANCEL);
}

// A new user's own key: "Generate a new key..." answered in its console, the pair listed in both
// key ring windows with its size and trust, and a text encrypted to it decrypts with its pass phrase.
TEST_F(RealEngine, GenerateANewKeyThenEncryptToItAndDecrypt) {
    const char kNewUser[] = "New User <new@corvane.example>";
    Start(nullptr);
    gui::PostCommand(app.Main(), kGenerateKey);
    ASSERT_TRUE(corvane::TypeIntoConsole(app.Pid(), std::string("1024\\r") + kNewUser + "\\rnew secret\\rnew secret\\r",
                                         60000));
    std::string ring;
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ReadFileText(pgp + "\\pubring.pgp", ring) &&
                                            ring.find(kNewUser) != std::string::npos; }, 120000));
    EXPECT_TRUE(corvane::AnswerBatchPause(app.Pid(), 60000));
    // Commands are refused until the run has ended, which takes a while on a busy machine.
    ASSERT_TRUE(RunEnded());

    auto find = [&](const std::vector<std::vector<std::string>>& rows) -> std::vector<std::string> {
        for (const auto& row : rows)
            if (!row.empty() && row[0] == kNewUser) return row;
        return {};
    };
    const std::vector<std::string> pub = find(KeyRingRows(kPublicKeyRing, "Public key ring", 3));
    ASSERT_EQ(pub.size(), 4u) << "the new key is not in the public key ring window";
    EXPECT_EQ(pub[2], "Ultimate");
    EXPECT_EQ(pub[3], "1024");
    const std::vector<std::string> sec = find(KeyRingRows(kPrivateKeyRing, "Private key ring", 3));
    ASSERT_EQ(sec.size(), 4u) << "the new key is not in the private key ring window";
    EXPECT_EQ(sec[1], pub[1]);

    const std::string text = "To my own new key.\r\n";
    ASSERT_FALSE(EncryptTo(text, "New User").empty()) << Clipboard();
    DecryptWith("new secret");
    EXPECT_TRUE(gui::WaitUntil([&] { return Clipboard() == text; }, 60000)) << Clipboard();
    EXPECT_EQ(FilesHolding(pgp, "new secret"), std::vector<std::string>{});
}

// "Edit trust", "Sign" and "Remove" on a row of the public key ring window, answered in their
// consoles: the window shows the new trust and rows after each run, as PGP 2.6 left the ring.
TEST_F(RealEngine, EditTrustSignAndRemoveFromTheKeyRingWindow) {
    std::string block;
    Start(nullptr);
    ASSERT_NO_FATAL_FAILURE(AddOtto(block));
    const std::string otto = "Otto Outsider <otto@corvane.example>";
    auto trustOfOtto = [&](const std::vector<std::vector<std::string>>& rows) { return TrustOf(rows, otto); };
    auto onOtto = [&](UINT command, const std::string& answers, const std::string& trust) {
        return OnRow(otto, command, answers, trust);
    };

    EXPECT_EQ(trustOfOtto(onOtto(kEditTrust, "3\\r", "Usually")), "Usually");

    // A certification by the 1024-bit demo key adds some 150 bytes after Otto's user ID.
    std::string ring;
    ASSERT_TRUE(gui::ReadFileText(pgp + "\\pubring.pgp", ring));
    const size_t before = ring.size();
    EXPECT_EQ(trustOfOtto(onOtto(kSignKey, std::string("y\\r") + kDemoPass + "\\r", "Usually")), "Usually");
    ASSERT_TRUE(gui::ReadFileText(pgp + "\\pubring.pgp", ring));
    EXPECT_GE(ring.size(), before + 140) << "no certification added";
    EXPECT_EQ(FilesHolding(pgp, kDemoPass), std::vector<std::string>{});

    const std::vector<std::vector<std::string>> rows = onOtto(kRemoveKey, "y\\r", "<no row>");
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(trustOfOtto(rows), "<no row>");
}

// A correspondent's key of today's kind: its owner trust set with "Edit trust", then disabled and
// enabled again, each kept in today's ring, whose trust packets the key ring window reads.
TEST_F(RealEngine, TodaysKeysTrustIsEditedAndTheKeyDisabledFromTheKeyRingWindow) {
    const char kTodays[] = "Tess Today <tess@example.org>";
    const std::string body = modern_rings::EdDsaKeyBody(1600000000, 0x7E57);
    ASSERT_TRUE(gui::WriteFileText(pgp + "\\pubring.gpg", modern_rings::ModernKeyBlock({body, {kTodays}})));
    Start(nullptr);
    EXPECT_EQ(TrustOf(OnRow(kTodays, kEditTrust, "3\\r", "Usually"), kTodays), "Usually");
    EXPECT_EQ(TrustOf(OnRow(kTodays, kDisableKey, "y\\r", "Usually"), kTodays), "Usually");
    // The trust packet after the key (whatever length form the key's header took).
    auto keyTrust = [&] {
        std::string ring;
        const size_t at = gui::ReadFileText(pgp + "\\pubring.gpg", ring) ? ring.find(body) : std::string::npos;
        return at == std::string::npos ? std::string("<no key>") : ring.substr(at + body.size(), 3);
    };
    EXPECT_EQ(keyTrust(), std::string("\xB0\x01\x25", 3)) << "no trust packet with the disabled bit after the key";
    EXPECT_EQ(TrustOf(OnRow(kTodays, kEnableKey, "y\\r", "Usually"), kTodays), "Usually");
    EXPECT_EQ(keyTrust(), std::string("\xB0\x01\x05", 3)) << "still disabled";
    std::string ring;
    ASSERT_TRUE(gui::ReadFileText(pgp + "\\pubring.pgp", ring));
    EXPECT_EQ(ring.find("Tess Today"), std::string::npos) << "today's key went into PGP 2.6's ring";
}

}  // namespace
