// Arbitrary pieces (ring user IDs, a typed user ID, group members, the default user, a comment, a
// file name) go through the code that writes proceed.bat; the pgp line is read back the way cmd
// and the C runtime read it. Every outcome is one command of pgp.exe named by its full path with
// exactly the intended arguments, none of them a quoted piece PGP would take for an option
// ("+..." or "-..."), or a refusal.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../host/batch_line_model.h"
#include "keys/key_ring_entry.h"
#include "keys/user_id_selection.h"
#include "pgp/batch_file.h"
#include "procedures/clipboard_command_lines.h"
#include "procedures/default_user_suffix.h"
#include "settings/settings_record.h"

namespace {

using Args = std::vector<std::string>;

const char kEnv[] = "SET PGPPATH=c:\\pgp\\\r\nSET TZ=SSS0DDD,0,0,0,0,0,0,0,0,0\r\n";
const char kFolder[] = "c:\\pgp & co\\";

void Fail(const char* what, const std::string& line, const std::string& why) {
    std::fprintf(stderr, "%s\nline: %s\n%s\n", what, line.c_str(), why.c_str());
    std::abort();
}

// The pgp line of a hidden run, read back; aborts unless it is one pgp command.
batch_model::PgpLine ReadBack(const std::string& options, bool capture) {
    RunPlan plan;
    plan.captured = capture;
    std::string line =
        batch_model::PgpLineOf(BuildBatchText(kEnv, BuildPgpLine(PgpProgramText(kFolder), options, plan), false));
    batch_model::PgpLine parsed = batch_model::ParsePgpLine(line);
    if (!parsed.single) Fail("not one pgp command", line, parsed.why);
    if (parsed.program != std::string(kFolder) + "pgp.exe") Fail("another program", line, parsed.program);
    if (parsed.redirect != (capture ? kCaptureFileName : "")) Fail("another redirection", line, parsed.redirect);
    return parsed;
}

// The arguments from first on, up to (not including) the last `tail` ones, came from quoted
// pieces or key IDs: PGP must not see an option among them.
void NoOptionsAmong(const batch_model::PgpLine& parsed, size_t first, size_t tail, const char* what) {
    for (size_t i = first; i + tail < parsed.args.size(); ++i) {
        const std::string& a = parsed.args[i];
        if (!a.empty() && (a[0] == '+' || a[0] == '-')) Fail(what, a, "an argument PGP takes for an option");
    }
}

void Expect(const batch_model::PgpLine& parsed, const Args& expected, const char* what) {
    if (parsed.args == expected) return;
    std::string got;
    for (const std::string& a : parsed.args) got += "[" + a + "]";
    std::string want;
    for (const std::string& a : expected) want += "[" + a + "]";
    Fail(what, got, want);
}

std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        tokens.push_back(text.substr(i, end - i));
        i = end;
    }
    return tokens;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const bool capture = in.ConsumeBool();

    // Recipients: ring rows, perhaps a group, perhaps a typed user ID, perhaps the default user.
    std::vector<SelectedKeyRow> rows;
    Args recipients;
    bool fromRegistry = false;
    const int count = in.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < count; ++i) {
        std::string userId = in.ConsumeRandomLengthString(80);
        char keyId[48];
        // Today's keys carry their whole fingerprint, and always go by it.
        const bool modern = in.ConsumeBool();
        if (modern)
            std::snprintf(keyId, sizeof keyId, "0x%08X%08X%08X%08X%08X", 0xF1u, 0xF2u, 0xF3u, 0xF4u,
                          0xC0DE0000u + static_cast<unsigned>(i));
        else
            std::snprintf(keyId, sizeof keyId, "0x%08X", 0xC0DE0000u + static_cast<unsigned>(i));
        rows.push_back({int(modern ? KeyKind::ModernPublic : KeyKind::Public), userId, keyId});
        recipients.push_back(FitsBatchArgument(userId) && !modern ? userId : keyId);
    }
    std::vector<GroupRecord> groups;
    bool exact = true;
    if (in.ConsumeBool()) {
        GroupRecord group("G");
        group.SetMembers(in.ConsumeRandomLengthString(60));
        groups.push_back(group);
        rows.push_back({int(KeyKind::Group), "G", ""});
        // Members are key IDs; anything else there is checked like any piece, but its meaning
        // is not the key IDs this target can name in advance.
        for (const std::string& t : Tokens(group.Members())) {
            recipients.push_back(t);
            if (!IsBareKeyId(t)) exact = false;
        }
        fromRegistry = true;
    }
    std::string ids = BuildUserIdResult(rows, false, groups);
    std::string typed = in.ConsumeRandomLengthString(40);
    // The drop-down refuses a typed text that cannot be one argument.
    if (!typed.empty() && FitsBatchArgument(typed)) {
        AppendQuoted(ids, typed);
        recipients.push_back(typed);
    }
    // The default user as the settings store it: bare, or one quoted piece.
    std::string stored = in.ConsumeRandomLengthString(40);
    if (!stored.empty() && in.ConsumeBool()) stored = '"' + stored + '"';
    std::string defaultUser = QuoteDefaultUserId(stored);
    std::string suffix = DefaultUserSuffix(ids, !defaultUser.empty(), true, defaultUser);
    if (!suffix.empty()) {
        fromRegistry = true;
        bool onePiece = defaultUser.size() >= 2 && defaultUser.front() == '"' && defaultUser.back() == '"' &&
                        defaultUser.find('"', 1) == defaultUser.size() - 1;
        if (onePiece)
            recipients.push_back(defaultUser.substr(1, defaultUser.size() - 2));
        else
            exact = false;  // taken as the pieces it holds: each is checked, but not one argument
    }

    std::string piece;
    if (UserIdsForBatch(ids + suffix, piece)) {
        Args expected = {"-eat", "m.tmp"};
        expected.insert(expected.end(), recipients.begin(), recipients.end());
        expected.push_back("+batchmode");
        batch_model::PgpLine parsed = ReadBack(EncryptCommandLine(false, false, piece, ""), capture);
        if (exact) Expect(parsed, expected, "recipients changed on the way");
        if (parsed.args.size() < 3 || parsed.args[0] != "-eat" || parsed.args[1] != "m.tmp" ||
            parsed.args.back() != "+batchmode")
            Fail("the options changed", ids + suffix, "");
        NoOptionsAmong(parsed, 2, 1, "a recipient became an option");
    } else if (!fromRegistry) {
        Fail("ring rows and a passable typed user ID were refused", ids, "");
    }

    // A comment and a file name: one argument each, or refused.
    std::string comment = in.ConsumeRandomLengthString(80);
    std::string fileName = in.ConsumeRemainingBytesAsString();
    std::string quotedComment, quotedName;
    bool commentOk = QuoteForBatch(comment, quotedComment);
    bool nameOk = QuoteArgumentForBatch(fileName, quotedName);
    if (commentOk != FitsBatchQuotes(comment) || nameOk != FitsBatchArgument(fileName)) std::abort();
    if (commentOk && nameOk) {
        batch_model::PgpLine parsed =
            ReadBack("-sta " + quotedName + " +comment=" + quotedComment + " -u \"0x4629920D\"", capture);
        Expect(parsed, {"-sta", fileName, "+comment=" + comment, "-u", "0x4629920D", "+batchmode"},
               "comment or file name changed on the way");
        NoOptionsAmong(parsed, 1, 5, "the file name became an option");
    }
    return 0;
}
