// The key server field read as an address: a bare host (plain HTTP on the port setting), or
// "hkp://host[:port]" (plain) or "hkps://host[:port]" (TLS, port 443 unless given).
#pragma once

#include <string>

namespace keyserver {

constexpr int kTlsDefaultPort = 443;

struct ServerAddress {
    bool tls = false;
    std::string host;  // an IPv6 address without its brackets
    int port = 0;
};

// Letters, digits, dots and hyphens, not empty (a name or a dotted address).
bool IsPlainHostName(const std::string& host);

// Whether the field names a scheme ("...://"), so that it is read as an address, not as a host.
bool HasScheme(const std::string& field);

// False with `problem` set (a sentence for the user) when the field has a scheme but is no
// address Corvane takes: another scheme, user information, a path, a query, a bad port or host.
// A field without a scheme is taken as the host it is, with the port setting.
bool ParseServerField(const std::string& field, int portSetting, ServerAddress& address, std::string& problem);

// "host", "host:port" or "[v6]:port", as a Host header names the server (no port for 443).
std::string HostHeaderValue(const ServerAddress& address);

}  // namespace keyserver
