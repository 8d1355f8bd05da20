#define SECURITY_WIN32
#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>
#include <schannel.h>
#include <security.h>
#include <sspi.h>

#include "keyserver/win32/tls_channel.h"

#include <cstring>

#include "keyserver/win32/key_socket.h"

namespace {

constexpr int kReadPiece = 16 * 1024 + 512;  // one TLS record and its framing
// A handshake message larger than this is no server's: the buffer does not grow without end.
constexpr size_t kMaxInput = 256 * 1024;

constexpr DWORD kContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                ISC_REQ_EXTENDED_ERROR | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                                ISC_REQ_MANUAL_CRED_VALIDATION | ISC_REQ_USE_SUPPLIED_CREDS;

CredHandle* Cred(void* p) { return static_cast<CredHandle*>(p); }
CtxtHandle* Ctxt(void* p) { return static_cast<CtxtHandle*>(p); }

}  // namespace

CTlsChannel::CTlsChannel(CKeySocket& socket) : m_socket(socket) {
    m_credentials = new CredHandle();
    m_context = new CtxtHandle();
}

CTlsChannel::~CTlsChannel() {
    if (m_haveContext) ::DeleteSecurityContext(Ctxt(m_context));
    if (m_haveCredentials) ::FreeCredentialsHandle(Cred(m_credentials));
    delete Ctxt(m_context);
    delete Cred(m_credentials);
}

CTlsChannel::Outcome CTlsChannel::Fail(Outcome outcome, unsigned long error) {
    m_error = error;
    return outcome;
}

int CTlsChannel::ReadMore() {
    if (m_input.size() >= kMaxInput) return -1;
    size_t had = m_input.size();
    m_input.resize(had + kReadPiece);
    int n = m_socket.Receive(m_input.data() + had, kReadPiece);
    m_input.resize(had + (n > 0 ? static_cast<size_t>(n) : 0));
    return n;
}

bool CTlsChannel::SendToken(void* data, unsigned long size) {
    if (!data || !size) return true;
    return m_socket.SendAll(std::string(static_cast<const char*>(data), size));
}

CTlsChannel::Outcome CTlsChannel::Handshake(const std::string& host) {
    m_host = host;
    SCHANNEL_CRED cred = {};
    cred.dwVersion = SCHANNEL_CRED_VERSION;
    // The certificate is checked here, with the reason kept, and no client certificate is offered.
    cred.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    TimeStamp expiry;
    SECURITY_STATUS status =
        ::AcquireCredentialsHandleA(nullptr, const_cast<char*>(UNISP_NAME_A), SECPKG_CRED_OUTBOUND, nullptr, &cred,
                                    nullptr, nullptr, Cred(m_credentials), &expiry);
    if (status != SEC_E_OK) return Fail(Outcome::Failed, static_cast<unsigned long>(status));
    m_haveCredentials = true;

    SecBuffer out = {0, SECBUFFER_TOKEN, nullptr};
    SecBufferDesc outDesc = {SECBUFFER_VERSION, 1, &out};
    DWORD attributes = 0;
    status = ::InitializeSecurityContextA(Cred(m_credentials), nullptr, const_cast<char*>(m_host.c_str()),
                                          kContextFlags, 0, 0, nullptr, 0, Ctxt(m_context), &outDesc, &attributes,
                                          &expiry);
    if (status != SEC_I_CONTINUE_NEEDED) return Fail(Outcome::Failed, static_cast<unsigned long>(status));
    m_haveContext = true;
    bool sent = SendToken(out.pvBuffer, out.cbBuffer);
    if (out.pvBuffer) ::FreeContextBuffer(out.pvBuffer);
    if (!sent) {
        int error = m_socket.LastError();
        return Fail(error == WSAEINTR ? Outcome::Abandoned : Outcome::Failed, static_cast<unsigned long>(error));
    }
    Outcome negotiated = Negotiate(true);
    if (negotiated != Outcome::Secure) return negotiated;

    SecPkgContext_StreamSizes sizes = {};
    status = ::QueryContextAttributesA(Ctxt(m_context), SECPKG_ATTR_STREAM_SIZES, &sizes);
    if (status != SEC_E_OK) return Fail(Outcome::Failed, static_cast<unsigned long>(status));
    m_header = sizes.cbHeader;
    m_trailer = sizes.cbTrailer;
    m_maxMessage = sizes.cbMaximumMessage;
    unsigned long refusal = CheckCertificate();
    if (refusal) return Fail(Outcome::Refused, refusal);
    return Outcome::Secure;
}

CTlsChannel::Outcome CTlsChannel::Negotiate(bool readFirst) {
    // Without input the call is made all the same: it asks for more only when it needs it, so a
    // server with nothing more to say is not waited for.
    bool needInput = readFirst;
    for (;;) {
        if (needInput) {
            int n = ReadMore();
            if (n == 0) return Fail(Outcome::Closed, 0);
            if (n < 0) {
                int error = m_socket.LastError();
                if (error == WSAEINTR) return Fail(Outcome::Abandoned, WSAEINTR);
                if (error == WSAECONNRESET || error == WSAECONNABORTED) return Fail(Outcome::Closed, error);
                if (m_input.size() >= kMaxInput) return Fail(Outcome::Failed, static_cast<unsigned long>(SEC_E_INTERNAL_ERROR));
                return Fail(Outcome::Failed, static_cast<unsigned long>(error));
            }
        }
        SecBuffer in[2] = {{static_cast<unsigned long>(m_input.size()), SECBUFFER_TOKEN, m_input.data()},
                           {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc inDesc = {SECBUFFER_VERSION, 2, in};
        SecBuffer out = {0, SECBUFFER_TOKEN, nullptr};
        SecBufferDesc outDesc = {SECBUFFER_VERSION, 1, &out};
        DWORD attributes = 0;
        TimeStamp expiry;
        SECURITY_STATUS status = ::InitializeSecurityContextA(
            Cred(m_credentials), Ctxt(m_context), const_cast<char*>(m_host.c_str()), kContextFlags, 0, 0, &inDesc, 0,
            nullptr, &outDesc, &attributes, &expiry);
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            if (out.pvBuffer) ::FreeContextBuffer(out.pvBuffer);
            needInput = true;
            continue;
        }
        // A token also comes with a failure (the alert that tells the server why).
        bool sent = SendToken(out.pvBuffer, out.cbBuffer);
        if (out.pvBuffer) ::FreeContextBuffer(out.pvBuffer);
        if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer > 0 && in[1].cbBuffer <= m_input.size()) {
            m_input.erase(m_input.begin(), m_input.end() - static_cast<long>(in[1].cbBuffer));
        } else {
            m_input.clear();
        }
        if (FAILED(status)) return Fail(Outcome::Failed, static_cast<unsigned long>(status));
        if (!sent) {
            int error = m_socket.LastError();
            return Fail(error == WSAEINTR ? Outcome::Abandoned : Outcome::Failed, static_cast<unsigned long>(error));
        }
        if (status == SEC_E_OK) return Outcome::Secure;
        // SEC_I_CONTINUE_NEEDED, or SEC_I_INCOMPLETE_CREDENTIALS (a client certificate asked for:
        // there is none, the next call goes on without it).
        needInput = m_input.empty() && status != SEC_I_INCOMPLETE_CREDENTIALS;
    }
}

unsigned long CTlsChannel::CheckCertificate() {
    PCCERT_CONTEXT certificate = nullptr;
    SECURITY_STATUS status = ::QueryContextAttributesA(Ctxt(m_context), SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate);
    if (status != SEC_E_OK || !certificate) return static_cast<unsigned long>(CERT_E_UNTRUSTEDROOT);
    char* usages[] = {const_cast<char*>(szOID_PKIX_KP_SERVER_AUTH), const_cast<char*>(szOID_SERVER_GATED_CRYPTO),
                      const_cast<char*>(szOID_SGC_NETSCAPE)};
    CERT_CHAIN_PARA chainPara = {};
    chainPara.cbSize = sizeof chainPara;
    chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    chainPara.RequestedUsage.Usage.cUsageIdentifier = 3;
    chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    unsigned long result = 0;
    // No revocation check: it would fetch lists from the network, with a wait no Cancel ends.
    if (!::CertGetCertificateChain(nullptr, certificate, nullptr, certificate->hCertStore, &chainPara, 0, nullptr,
                                   &chain)) {
        result = ::GetLastError();
        if (!result) result = static_cast<unsigned long>(CERT_E_UNTRUSTEDROOT);
    } else {
        int length = ::MultiByteToWideChar(CP_ACP, 0, m_host.c_str(), -1, nullptr, 0);
        std::wstring wideHost(length > 0 ? static_cast<size_t>(length) : 1, L'\0');
        ::MultiByteToWideChar(CP_ACP, 0, m_host.c_str(), -1, &wideHost[0], length);
        SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl = {};
        ssl.cbSize = sizeof ssl;
        ssl.dwAuthType = AUTHTYPE_SERVER;
        ssl.fdwChecks = 0;
        ssl.pwszServerName = &wideHost[0];
        CERT_CHAIN_POLICY_PARA policyPara = {};
        policyPara.cbSize = sizeof policyPara;
        policyPara.pvExtraPolicyPara = &ssl;
        CERT_CHAIN_POLICY_STATUS policyStatus = {};
        policyStatus.cbSize = sizeof policyStatus;
        if (!::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policyPara, &policyStatus))
            result = ::GetLastError() ? ::GetLastError() : static_cast<unsigned long>(CERT_E_UNTRUSTEDROOT);
        else
            result = policyStatus.dwError;
        ::CertFreeCertificateChain(chain);
    }
    ::CertFreeCertificateContext(certificate);
    return result;
}

bool CTlsChannel::SendAll(const std::string& data) {
    size_t done = 0;
    std::vector<char> record;
    while (done < data.size()) {
        unsigned long piece = static_cast<unsigned long>(data.size() - done);
        if (m_maxMessage && piece > m_maxMessage) piece = m_maxMessage;
        record.assign(m_header + piece + m_trailer, 0);
        std::memcpy(record.data() + m_header, data.data() + done, piece);
        SecBuffer buffers[4] = {{m_header, SECBUFFER_STREAM_HEADER, record.data()},
                                {piece, SECBUFFER_DATA, record.data() + m_header},
                                {m_trailer, SECBUFFER_STREAM_TRAILER, record.data() + m_header + piece},
                                {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc = {SECBUFFER_VERSION, 4, buffers};
        if (::EncryptMessage(Ctxt(m_context), 0, &desc, 0) != SEC_E_OK) return false;
        size_t size = buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer;
        if (!m_socket.SendAll(std::string(record.data(), size))) return false;
        done += piece;
    }
    return true;
}

int CTlsChannel::Receive(char* buffer, int size) {
    while (m_plain.empty() && !m_ended) {
        if (m_input.empty()) {
            int n = ReadMore();
            if (n == 0) m_ended = true;
            if (n < 0) return -1;
            continue;
        }
        SecBuffer buffers[4] = {{static_cast<unsigned long>(m_input.size()), SECBUFFER_DATA, m_input.data()},
                                {0, SECBUFFER_EMPTY, nullptr},
                                {0, SECBUFFER_EMPTY, nullptr},
                                {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc = {SECBUFFER_VERSION, 4, buffers};
        SECURITY_STATUS status = ::DecryptMessage(Ctxt(m_context), &desc, 0, nullptr);
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            int n = ReadMore();
            if (n == 0) m_ended = true;  // a cut record: what was decrypted is judged
            if (n < 0) return -1;
            continue;
        }
        if (status == SEC_I_CONTEXT_EXPIRED) {  // the server's close_notify
            m_ended = true;
            break;
        }
        if (status != SEC_E_OK && status != SEC_I_RENEGOTIATE) return -1;
        std::vector<char> extra;
        for (SecBuffer& b : buffers) {
            if (b.BufferType == SECBUFFER_DATA && b.cbBuffer) m_plain.append(static_cast<char*>(b.pvBuffer), b.cbBuffer);
            if (b.BufferType == SECBUFFER_EXTRA && b.cbBuffer)
                extra.assign(static_cast<char*>(b.pvBuffer), static_cast<char*>(b.pvBuffer) + b.cbBuffer);
        }
        m_input.swap(extra);
        // The server's post-handshake messages (new session tickets of TLS 1.3) go back to the
        // handshake, which takes them from the input.
        if (status == SEC_I_RENEGOTIATE && Negotiate(m_input.empty()) != Outcome::Secure) return -1;
    }
    if (m_plain.empty()) return 0;
    size_t n = m_plain.size() < static_cast<size_t>(size) ? m_plain.size() : static_cast<size_t>(size);
    std::memcpy(buffer, m_plain.data(), n);
    m_plain.erase(0, n);
    return static_cast<int>(n);
}
