// What today's key servers add to HKP: the look-up by e-mail address, the answer to an upload
// that waits for an e-mail confirmation, and the words for a refused TLS certificate.
#pragma once

#include <string>

namespace keyserver {

constexpr const char* kByEmailPath = "/vks/v1/by-email/";

// A search text that is one e-mail address (local part "@" domain with a dot, no blank).
bool IsEmailAddress(const std::string& text);
// "/vks/v1/by-email/" + the encoded address.
std::string ByEmailPath(const std::string& address);

// For an upload answer (as plain text) that says a confirmation message was mailed: "The server
// sent a confirmation request to ..." with the addresses it names (or the key's addresses), then
// the server's own text unless that is a JSON record. Empty for any other answer.
std::string ConfirmationNotice(const std::string& answer);

// Why a certificate was refused, from the system's chain policy error (a HRESULT).
std::string CertificateRefusalReason(unsigned long policyError);
// The network error's text for a refused certificate and for a handshake that failed.
std::string CertificateRefusedText(const std::string& host, int port, unsigned long policyError);
std::string HandshakeFailedText(const std::string& host, int port, const std::string& reason);

}  // namespace keyserver
