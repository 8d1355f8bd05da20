#include "keyserver/server_answers.h"

#include <gtest/gtest.h>

#include <string>

#include "keyserver/http_text.h"

namespace {

using namespace keyserver;

TEST(EmailLookup, WhichSearchTextsAreAddresses) {
    for (const char* good : {"alice@example.org", "a.b+tag@mail.example.co.uk", "x_y-z@e-x.org"})
        EXPECT_TRUE(IsEmailAddress(good)) << good;
    for (const char* bad : {"", "0x12345678", "Alice Test", "alice@", "@example.org", "alice@example",
                            "alice@@example.org", "a@b@example.org", "Alice <alice@example.org>",
                            "alice @example.org", "alice@exa mple.org", "alice@.example.org", "alice@example.org.",
                            "alice@example..org", "al\r\nice@example.org", "alice@exam/ple.org"})
        EXPECT_FALSE(IsEmailAddress(bad)) << bad;
    EXPECT_FALSE(IsEmailAddress(std::string(65, 'a') + "@example.org"));
    // The address stays one path segment: "+" is no blank there and "/" never appears.
    EXPECT_EQ(ByEmailPath("a.b+tag@example.org"), "/vks/v1/by-email/a.b%2Btag@example.org");
}

TEST(ConfirmationNotice, AnUploadThatWaitsForTheOwner) {
    struct Case {
        const char* answer;
        const char* notice;  // empty: the answer is shown as it is
    };
    const Case cases[] = {
        // sks and any other server that adds the key at once.
        {"Key block added to key server database.\n  New public keys added: 1 key(s) added successfully.", ""},
        {"", ""},
        {"Upload successful. A verification e-mail has been sent to alice@example.org and to bob@example.net. "
         "Click the link in it to publish the address.",
         "The server sent a confirmation request to alice@example.org and bob@example.net.\n"
         "The key is published under an address once its owner answers that message.\n\n"
         "Upload successful. A verification e-mail has been sent to alice@example.org and to bob@example.net. "
         "Click the link in it to publish the address."},
        // A record of the address states, as the upload interface gives it: no server text shown.
        {"{\"key_fpr\":\"ABCD\",\"status\":{\"alice@example.org\":\"pending\",\"ALICE@example.org\":\"pending\","
         "\"carol@example.com\":\"unpublished\"},\"token\":\"t\"}",
         "The server sent a confirmation request to alice@example.org and carol@example.com.\n"
         "The key is published under an address once its owner answers that message."},
        {"Upload successful. This is a new key, a welcome email has been sent.",
         "The server sent a confirmation request to the key's e-mail addresses.\n"
         "The key is published under an address once its owner answers that message.\n\n"
         "Upload successful. This is a new key, a welcome email has been sent."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(ConfirmationNotice(c.answer), c.notice);
    }
    // A hostile answer: at most five addresses are named and the server's text is cut.
    std::string many = "Please confirm by mail:";
    for (int i = 0; i < 40; ++i) many += " user" + std::to_string(i) + "@example.org";
    many += std::string(100000, 'x');
    std::string notice = ConfirmationNotice(many);
    EXPECT_NE(notice.find("user3@example.org and user4@example.org.\n"), std::string::npos) << notice.substr(0, 300);
    EXPECT_EQ(notice.find("user5@"), notice.rfind("user5@"));
    EXPECT_LT(notice.size(), 2600u);
}

TEST(CertificateRefusal, EachReasonInWords) {
    EXPECT_EQ(CertificateRefusedText("localhost", 8443, 0x800B0109UL),
              "Network error.\nSecure connection to host localhost:8443 refused:\n"
              "the certificate's issuer is unknown (no trusted authority signed it).");
    EXPECT_NE(CertificateRefusalReason(0x800B010FUL).find("wrong name"), std::string::npos);
    EXPECT_NE(CertificateRefusalReason(0x800B0101UL).find("expired"), std::string::npos);
    EXPECT_NE(CertificateRefusalReason(0x800B010CUL).find("revoked"), std::string::npos);
    EXPECT_EQ(CertificateRefusalReason(0x80092012UL), "the certificate was refused, E0x80092012");
    EXPECT_EQ(HandshakeFailedText("keys.example.net", 443, "the TLS handshake failed, E0x80090308"),
              "Network error.\nSecure connection to host keys.example.net:443 failed:\n"
              "the TLS handshake failed, E0x80090308.");
    EXPECT_LE(CertificateRefusedText(std::string(300, 'h'), 443, 0x800B0109UL).size(), kDetailLimit);
}

}  // namespace
