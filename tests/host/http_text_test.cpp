/*
 * Checks the text side of talking to a key server over HTTP, without any network. Requests are
 * built from a path and an encoded body; an answer is first judged by CheckResponse and, if
 * accepted, turned into plain text by HtmlToText, which reports its progress and can be stopped.
 * Other tests cover the size limits on an incoming answer and the search for a public key block in
 * the text.
 */
#include "keyserver/http_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyserver/key_block_text.h"

namespace {

using namespace keyserver;

// Stands in for the caller's progress display: it records what HtmlToText reports and can ask it
// to stop after a set number of queries.
class Progress : public HtmlProgress {
public:
    // Counts before comparing, so stopAfter = 0 stops at the first query, and the large default
    // lets a conversion run to its end.
    bool Stopped() override { return ++tests > stopAfter; }
    void Status(int step, const char* detail) override {
        total += step;
        // Some steps come without a text, and building a string from a null pointer is undefined.
        if (detail) details.push_back(detail);
    }
    int tests = 0;
    int stopAfter = 1 << 30;
    int total = 0;
    std::vector<std::string> details;
};

TEST(HttpRequest, GetAndPostBytes) {
    EXPECT_EQ(GetRequest("/pks/lookup?op=get&exact=on&search=0x40B7B329"),
              "GET /pks/lookup?op=get&exact=on&search=0x40B7B329 HTTP/1.0\r\nAccept: */*\r\n"
              "Accept-Language: en\r\nUser-Agent: Corvane\r\n\r\n");
    // The length counts the body after encoding (30 bytes; the key text had 16).
    std::string body = "keytext=" + UrlEncode("-----BEGIN\r\nx y+");
    // "keytext=" has 8 characters, the dashes and BEGIN 10, the encoded CR LF 6, "x+y" 3 and "%2B"
    // 3, which makes 30. Only the value is encoded, so the "=" after the field name stays.
    EXPECT_EQ(body, "keytext=-----BEGIN%0D%0Ax+y%2B");
    EXPECT_EQ(PostRequest("/pks/add", body),
              "POST /pks/add HTTP/1.0\r\nAccept: */*\r\nAccept-Language: en\r\nUser-Agent: Corvane\r\n"
              "Content-type: application/x-www-form-urlencoded\r\nContent-length: 30\r\n\r\n"
              "keytext=-----BEGIN%0D%0Ax+y%2B");
}

TEST(HttpRequest, UrlEncode) {
    // As a blank becomes "+", a real plus sign must be written "%2B" to stay distinct from it.
    EXPECT_EQ(UrlEncode("a b\r\n+"), "a+b%0D%0A%2B");
    EXPECT_EQ(UrlEncode("alice@example.org *_-.~"), "alice@example.org+*_-.%7E");
    // The length is given because of the NUL inside. Bytes from 0x80 up must be treated as
    // unsigned to give two hex digits each.
    EXPECT_EQ(UrlEncode(std::string("\x80\xFF\x00%&=", 6)), "%80%FF%00%25%26%3D");
}

TEST(HttpRequest, SearchTextCannotChangeTheRequest) {
    // A blank, CR LF or "&" in the typed text stays inside the one query parameter.
    std::string path = FillPathTemplate("/pks/lookup?op=get&search=%s", "Alice Test\r\nX: y&op=x %s");
    // The typed "%s" comes out as "%25s", so it cannot act as a placeholder itself.
    EXPECT_EQ(path, "/pks/lookup?op=get&search=Alice+Test%0D%0AX%3A+y%26op%3Dx+%25s");
    // Only the first "%s" is filled; other "%" sequences of the template stay.
    EXPECT_EQ(FillPathTemplate("/a?x=%d&s=%s&t=%s", "k"), "/a?x=%d&s=k&t=%s");
    EXPECT_EQ(FillPathTemplate("/pks/add", "k"), "/pks/add");
}

TEST(HttpRequest, DetailCutTo151) {
    std::string host(200, 'h');
    std::string text = NetworkErrorText("Unable to connect to host " + host + ":11371", 10061);
    // The fixed beginning takes 41 characters, so 110 of the 200 host letters remain, and the port
    // and error number are cut off with the rest.
    EXPECT_EQ(text.size(), 151u);
    EXPECT_EQ(text.substr(0, 41), "Network error.\nUnable to connect to host ");
    EXPECT_EQ(NetworkErrorText("Unable to connect to host h:11371", 10061),
              "Network error.\nUnable to connect to host h:11371, E10061");
    EXPECT_EQ(NetworkErrorText("Invalid HTTP response."), "Network error.\nInvalid HTTP response.");
}

struct AnswerCase {
    const char* name;
    std::string answer;
    // Tells whether CheckResponse takes the answer, and so whether result is compared with the
    // converted text or with the error text.
    bool accepted;
    std::string result;  // converted text, or the error text
};

// A first line must end in CR LF and hold two blanks to have a status. The code is read from its
// leading digits, so "200x" passes, while a number too long for an integer must not wrap round
// into an accepted one.
TEST(HttpResponse, CheckAndConvert) {
    const std::vector<AnswerCase> cases = {
        {"ok", "HTTP/1.0 200 OK\r\nContent-type: text/html\r\n\r\n<html><body><p>Key <b>added</b></p></body></html>\r\n",
         true, "Key added"},
        {"head title and entities",
         "HTTP/1.0 200 OK\r\n\r\n<HTML><HEAD><TITLE>Get &quot;x&quot;</TITLE></HEAD><BODY>uid A &lt;a@b&gt; &amp;</BODY></HTML>",
         true, "uid A <a@b> &amp;"},
        {"title outside head", "HTTP/1.0 200 OK\r\n\r\n<title>Error page</title>text", true, "text"},
        {"entities never become tags", "HTTP/1.0 201 Created\r\n\r\n&lt;b&gt;bold&lt;/b&gt;", true, "<b>bold</b>"},
        {"lone <", "HTTP/1.0 202 Accepted\r\n\r\nkeep <b>this</b> and < the rest", true, "keep this and < the rest"},
        {"no blank line keeps the headers", "HTTP/1.0 200 OK\r\nContent-type: text/plain\r\nbody", true,
         "HTTP/1.0 200 OK\r\nContent-type: text/plain\r\nbody"},
        {"joined marker", "HTTP/1.0 200 OK\r\n\r\n<he<head>x</head>ad>y</head>z", true, "z"},
        {"empty", "", false, "Invalid HTTP response.\nDocument contains no data."},
        {"no CR LF", "HTTP/1.0 200 OK\nContent-type: text/html\n\nbody", false, "Invalid HTTP response."},
        {"one blank", "HTTP/1.0 200\r\n\r\nx", false, "Invalid HTTP response.\nHTTP/1.0 200"},
        {"no blank", "garbage\r\n", false, "Invalid HTTP response.\ngarbage"},
        {"redirect", "HTTP/1.0 302 Found\r\nLocation: http://x/\r\n\r\n", false, "Host \"h.example\" responded:\n302 Found"},
        {"not found", "HTTP/1.0 404 Not found\r\n\r\n<h1>No results found</h1>", false,
         "Host \"h.example\" responded:\n404 Not found"},
        {"code not a number", "HTTP/1.0 abc Odd reason  \r\n\r\n", false, "Host \"h.example\" responded:\nabc Odd reason"},
        {"code with trailing letters", "HTTP/1.0 200x OK\r\n\r\nbody", true, "body"},
        {"huge code", "HTTP/1.0 99999999999999999999200 OK\r\n\r\n", false,
         "Host \"h.example\" responded:\n99999999999999999999200 OK"},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the text is converted in place and the table is const.
        std::string response = c.answer, error;
        bool ok = CheckResponse(response, "h.example", error);
        ASSERT_EQ(ok, c.accepted) << error;
        if (!ok) {
            EXPECT_EQ(error, c.result);
            continue;
        }
        Progress progress;
        ASSERT_TRUE(HtmlToText(response, progress));
        // In the "joined marker" row, removing "<head>x</head>" joins the rest to
        // "<head>y</head>z", so that section must go as well, leaving "z". Entities are decoded
        // only after tags are gone; otherwise "&lt;b&gt;" would become a tag and vanish.
        EXPECT_EQ(response, c.result);
        EXPECT_EQ(progress.total, 10);  // 0 + 2 + 2 + 6
        EXPECT_EQ(progress.details, (std::vector<std::string>{"Parsing HTML formatting...", "Done."}));
    }
}

TEST(HttpResponse, ConversionStopsWhenAsked) {
    std::string text = "<head>a</head>b";
    Progress progress;
    progress.stopAfter = 0;
    // The first text is reported before the first stop query, and "Done." must not follow.
    EXPECT_FALSE(HtmlToText(text, progress));
    EXPECT_EQ(progress.details, (std::vector<std::string>{"Parsing HTML formatting..."}));
}

TEST(HttpResponse, ManyTagsConvertInLinearTime) {
    // A large answer made only of tags must not take quadratic time.
    std::string text;
    // Makes 1.6 million characters. Moving the remaining text forward for each of the 400,000 tags
    // would make the time grow with the square of the length.
    for (int i = 0; i < 400000; ++i) text += "<a>x";
    Progress progress;
    ASSERT_TRUE(HtmlToText(text, progress));
    EXPECT_EQ(text, std::string(400000, 'x'));
}

TEST(HttpResponse, AnswerLimits) {
    AnswerLimit ok;
    std::string answer = "HTTP/1.0 200 OK\r";
    // Check is given the whole answer collected so far, not just the newest piece; null means that
    // receiving may go on.
    EXPECT_EQ(ok.Check(answer), nullptr);
    answer += "\n\r\n" + std::string(kMaxHeaderBytes * 2, 'x');  // the blank line split between pieces
    // The end of the headers must be found although its first CR came with the earlier piece. If
    // it were missed, the long body would count as headers and exceed their limit.
    EXPECT_EQ(ok.Check(answer), nullptr);
    answer.resize(kMaxAnswerBytes + 1, 'x');
    ASSERT_NE(ok.Check(answer), nullptr);
    EXPECT_STREQ(ok.Check(answer), "Invalid HTTP response.\nThe answer is larger than 16 MiB.");

    AnswerLimit endless;
    std::string headers = "HTTP/1.0 200 OK\r\n";
    while (headers.size() <= kMaxHeaderBytes) headers += "X-Filler: 0123456789\r\n";
    // Each line ends in CR LF but no blank line follows, so the header limit applies long before
    // the limit on the whole answer.
    EXPECT_STREQ(endless.Check(headers), "Invalid HTTP response.\nThe headers do not end.");
}

TEST(KeyBlockText, FindAndCut) {
    const std::string block = "-----BEGIN PGP PUBLIC KEY BLOCK-----\nVersion: 2.6.3i\n\nmQ\n-----END PGP PUBLIC KEY BLOCK-----";
    EXPECT_TRUE(HasPublicKeyBlock("x" + block + "y"));
    // Both markers only have to be present; their order and the closing dashes play no part.
    EXPECT_TRUE(HasPublicKeyBlock("-----END PGP PUBLIC KEY BLOCK -----BEGIN PGP PUBLIC KEY BLOCK"));
    EXPECT_FALSE(HasPublicKeyBlock("-----BEGIN PGP PUBLIC KEY BLOCK-----\nmQ"));
    // The cut keeps the closing dashes of the end marker and drops the line break after them.
    EXPECT_EQ(CutToKeyBlock("File has key\r\n" + block + "\r\ntrailer"), block);
    EXPECT_EQ(CutToKeyBlock("no markers"), "no markers");
    EXPECT_TRUE(ContainsError("<TITLE>ERROR</TITLE>"));
    EXPECT_TRUE(ContainsError("an eRRor"));
    EXPECT_FALSE(ContainsError("err or"));
}

}  // namespace
