/*
 * Splits the key server field into TLS choice, host and port, and writes a host and port back as a
 * Host header value. ParseServerField peels the field from the left: scheme, authority, then host
 * and port, and each part it does not take ends in Refuse with a sentence for the user. The
 * address is filled in along the way, so after a false return it may be half set and must not be
 * used.
 */
#include "keyserver/server_address.h"

#include <cctype>

namespace keyserver {

namespace {

// Tests the characters, not the grammar of the address. Dots are let through for forms that end in
// an IPv4 address, and the required colon keeps a plain dotted address out of brackets.
bool IsIpv6Literal(const std::string& text) {
    if (text.empty() || text.find(':') == std::string::npos) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    return true;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Returns false so that a caller can set the problem and leave in one statement.
bool Refuse(std::string& problem, const std::string& text) {
    problem = text;
    return false;
}

}  // namespace

bool IsPlainHostName(const std::string& host) {
    if (host.empty()) return false;
    for (char c : host) {
        // Explicit ASCII ranges make the result independent of the locale, so letters outside
        // ASCII are refused.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool HasScheme(const std::string& field) { return field.find("://") != std::string::npos; }

bool ParseServerField(const std::string& field, int portSetting, ServerAddress& address, std::string& problem) {
    // Cleared first, so nothing from an earlier call survives in either output.
    address = ServerAddress();
    problem.clear();
    size_t schemeEnd = field.find("://");
    if (schemeEnd == std::string::npos) {
        address.host = field;
        address.port = portSetting;
        return true;
    }
    std::string scheme = Lower(field.substr(0, schemeEnd));
    if (scheme == "hkps") {
        address.tls = true;
        // The port setting is meant for plain connections and is not used with hkps. A port
        // written in the address replaces either default further down.
        address.port = kTlsDefaultPort;
    } else if (scheme == "hkp") {
        address.port = portSetting;
    } else {
        return Refuse(problem, "A key server address starts with hkp:// or hkps://, as in hkps://host[:port].");
    }
    std::string rest = field.substr(schemeEnd + 3);
    size_t authorityEnd = rest.find_first_of("/?#");
    // From "host:8443/" this takes "host:8443" and leaves "/" in `after`. If nothing follows the
    // authority, npos makes substr take all of it.
    std::string authority = rest.substr(0, authorityEnd);
    std::string after = authorityEnd == std::string::npos ? std::string() : rest.substr(authorityEnd);
    if (authority.find('@') != std::string::npos)
        return Refuse(problem, "The key server address may not hold a user name or password (before \"@\").");
    // A lone closing slash is what a copied address often ends with; it names no path.
    if (!after.empty() && after != "/")
        return Refuse(problem, "The key server address may not hold a path, a query or anything else after the "
                               "host and port.");
    // Stays empty when no port was written. The added ":" keeps "host:" apart from "host": the
    // first arrives below as ":" and is refused for its missing number, the second keeps the
    // default port.
    std::string portText;
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos || !IsIpv6Literal(authority.substr(1, close - 1)))
            return Refuse(problem, "The key server's IPv6 address in brackets is not complete.");
        address.host = authority.substr(1, close - 1);
        std::string tail = authority.substr(close + 1);
        if (!tail.empty() && tail[0] != ':')
            return Refuse(problem, "The key server address may not hold anything after the host and port.");
        if (!tail.empty()) portText = tail.substr(1) + ":";  // ":" marks a port that was given
    } else {
        // The first colon ends the host, so an IPv6 address without brackets fails: "fe80::1"
        // gives the host "fe80" and the port text ":1", which is not a number.
        size_t colon = authority.find(':');
        address.host = authority.substr(0, colon);
        if (colon != std::string::npos) portText = authority.substr(colon + 1) + ":";
        if (address.host.empty()) return Refuse(problem, "The key server address has no host name.");
        if (!IsPlainHostName(address.host))
            return Refuse(problem, "The key server's host name may hold letters, digits, dots and hyphens only (an "
                                   "IPv6 address goes in brackets).");
    }
    if (!portText.empty()) {
        portText.pop_back();
        long port = 0;
        // Five digits at most keep the sum far below the limit of a long. The range test is still
        // needed, since 65536 has five digits too.
        bool digits = !portText.empty() && portText.size() <= 5;
        for (char c : portText) {
            if (!std::isdigit(static_cast<unsigned char>(c))) digits = false;
            if (digits) port = port * 10 + (c - '0');
        }
        if (!digits || port < 1 || port > 65535)
            return Refuse(problem, "The port after the key server's host must be a number from 1 to 65535, with "
                                   "nothing after it.");
        address.port = static_cast<int>(port);
    }
    return true;
}

std::string HostHeaderValue(const ServerAddress& address) {
    // Only an IPv6 address holds a colon among the hosts accepted with a scheme, so the colon
    // decides on the brackets that parsing took off.
    std::string host = address.host.find(':') != std::string::npos ? "[" + address.host + "]" : address.host;
    // The port is left out only where it is the scheme's usual one: a plain connection on 11371
    // gives "host:11371", TLS on 443 just "host".
    int standard = address.tls ? kTlsDefaultPort : 80;
    return address.port == standard ? host : host + ":" + std::to_string(address.port);
}

}  // namespace keyserver
