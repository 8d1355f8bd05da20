#include "keyserver/server_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyserver/http_text.h"
#include "settings/options_rules.h"

namespace {

using keyserver::ParseServerField;
using keyserver::ServerAddress;

struct Taken {
    const char* field;
    bool tls;
    const char* host;
    int port;
};

TEST(ServerAddress, FormsTheFieldTakes) {
    const std::vector<Taken> cases = {
        // A bare host is used as it stands, with the port setting (8080 here), as always.
        {"keyserver.ubuntu.com", false, "keyserver.ubuntu.com", 8080},
        {"10.0.0.1", false, "10.0.0.1", 8080},
        {"hkp://keys.example.net", false, "keys.example.net", 8080},
        {"hkp://keys.example.net:80", false, "keys.example.net", 80},
        {"hkps://keys.example.net", true, "keys.example.net", 443},
        {"HKPS://Keys.Example.NET:8443", true, "Keys.Example.NET", 8443},
        {"hkps://keys.example.net/", true, "keys.example.net", 443},
        {"hkps://[::1]:11443", true, "::1", 11443},
        {"hkp://[2001:db8::7]", false, "2001:db8::7", 8080},
        {"hkps://127.0.0.1:65535", true, "127.0.0.1", 65535},
    };
    for (const Taken& c : cases) {
        SCOPED_TRACE(c.field);
        ServerAddress address;
        std::string problem = "unset";
        ASSERT_TRUE(ParseServerField(c.field, 8080, address, problem)) << problem;
        EXPECT_EQ(problem, "");
        EXPECT_EQ(address.tls, c.tls);
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.port, c.port);
        EXPECT_EQ(KeyServerFieldProblem(c.field), "");
    }
}

TEST(ServerAddress, RefusedWithTheReason) {
    struct Refused {
        const char* field;
        const char* says;  // a part of the message
    };
    const std::vector<Refused> cases = {
        {"https://keys.example.net", "starts with hkp:// or hkps://"},
        {"ldap://keys.example.net", "starts with hkp:// or hkps://"},
        {"://keys.example.net", "starts with hkp:// or hkps://"},
        {"hkps://user:secret@keys.example.net", "user name or password"},
        {"hkps://@keys.example.net", "user name or password"},
        {"hkps://keys.example.net/pks/lookup", "path, a query or anything else"},
        {"hkps://keys.example.net?op=get", "path, a query or anything else"},
        {"hkps://keys.example.net#top", "path, a query or anything else"},
        {"hkps://keys.example.net:443/", ""},  // a lone slash is taken
        {"hkps://keys.example.net:443x", "number from 1 to 65535"},
        {"hkps://keys.example.net:", "number from 1 to 65535"},
        {"hkps://keys.example.net:0", "number from 1 to 65535"},
        {"hkps://keys.example.net:65536", "number from 1 to 65535"},
        {"hkps://keys.example.net:000443", "number from 1 to 65535"},
        {"hkps://keys.example.net:443:1", "number from 1 to 65535"},
        {"hkps://", "no host name"},
        {"hkps://:443", "no host name"},
        {"hkps://key server", "letters, digits, dots and hyphens"},
        {"hkps://host\r\nX-Injected: 1", "letters, digits, dots and hyphens"},
        {"hkps://-rf", ""},  // a hyphen is a host character; the host reaches no command line
        {"hkps://[::1", "brackets is not complete"},
        {"hkps://[::g]", "brackets is not complete"},
        {"hkps://[::1]x", "anything after the host and port"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.field);
        ServerAddress address;
        std::string problem;
        bool taken = ParseServerField(c.field, 11371, address, problem);
        EXPECT_EQ(taken, std::string(c.says).empty()) << problem;
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        EXPECT_EQ(KeyServerFieldProblem(c.field), problem);
        if (problem.empty()) continue;
        // The message fits the network error box's detail field beside its heading.
        EXPECT_LE(keyserver::NetworkErrorText(problem).size(), keyserver::kDetailLimit);
        EXPECT_EQ(keyserver::NetworkErrorText(problem).find(problem), 15u) << "cut";
    }
    // Without a scheme the options page keeps its host rule.
    EXPECT_NE(KeyServerFieldProblem("keys.example.net:443").find("hkps://host[:port]"), std::string::npos);
    EXPECT_NE(KeyServerFieldProblem("").find("host name"), std::string::npos);
}

TEST(ServerAddress, HostLineOverTls) {
    auto header = [](const char* field) {
        ServerAddress address;
        std::string problem;
        EXPECT_TRUE(ParseServerField(field, 11371, address, problem)) << field;
        return keyserver::HostHeaderValue(address);
    };
    EXPECT_EQ(header("hkps://keys.example.net"), "keys.example.net");
    EXPECT_EQ(header("hkps://keys.example.net:8443"), "keys.example.net:8443");
    EXPECT_EQ(header("hkps://[::1]:8443"), "[::1]:8443");
    EXPECT_EQ(keyserver::GetRequest("/pks/lookup?op=get&search=0x1", "keys.example.net"),
              "GET /pks/lookup?op=get&search=0x1 HTTP/1.0\r\nHost: keys.example.net\r\nAccept: */*\r\n"
              "Accept-Language: en\r\nUser-Agent: Corvane\r\n\r\n");
    EXPECT_EQ(keyserver::PostRequest("/pks/add", "keytext=k", "h:8443"),
              "POST /pks/add HTTP/1.0\r\nHost: h:8443\r\nAccept: */*\r\nAccept-Language: en\r\nUser-Agent: Corvane\r\n"
              "Content-type: application/x-www-form-urlencoded\r\nContent-length: 9\r\n\r\nkeytext=k");
}

}  // namespace
