// What every command of the adapter shares, whichever engine carries it out: the request, the PGP
// folder and its rings as config.txt names them, the pass phrases (zeroed at the end), scratch
// files (wiped at the end) and the output written as PGP 2.6 writes and names it.
#pragma once

#include <string>
#include <vector>

#include "adapter/pgp_packets.h"
#include "adapter/pgp_request.h"

class AdapterSession {
public:
    explicit AdapterSession(const PgpRequest& request) : r_(request) {}
    // The secret texts are copied and zeroed in place: a moved string may keep them in its buffer.
    AdapterSession(AdapterSession&& other);
    AdapterSession(const AdapterSession&) = delete;
    AdapterSession& operator=(const AdapterSession&) = delete;
    virtual ~AdapterSession();

    // config.txt (or pgp.ini), the rings it names, PGPPASS and -z.
    void LoadSetup();

    const PgpRequest& Request() const { return r_; }
    const std::vector<RingKey>& PublicKeys() const { return pub_; }
    const std::vector<RingKey>& SecretKeys() const { return sec_; }
    const std::string& PgpPath() const { return pgpPath_; }
    const std::string& PublicRingPath() const { return pubringPath_; }
    const std::string& SecretRingPath() const { return secringPath_; }

protected:
    // A scratch file beside the given one; wiped at the end unless it holds nothing secret.
    std::string Scratch(const std::string& beside, bool secret = true);
    int Fail(const std::string& text, int code);
    bool PlaceOutput(const std::string& from, const std::string& to, bool afterLine);
    // cannotCreate: what is printed when the file cannot be made (PGP's own text by default).
    bool WriteOutput(const std::string& to, const std::string& data, bool afterLine, const char* cannotCreate = nullptr);
    bool WriteMessage(const std::string& out, const std::string& data, const std::string* comment,
                      const char* binaryLine);

    PgpRequest r_;
    std::string pgpPath_, pubringPath_, secringPath_, statusFile_;
    std::vector<RingKey> pub_, sec_;
    std::string pass_, zPass_;
    bool hasPass_ = false;
    std::vector<std::string> scratch_, plainScratch_;
};

// The value of an environment variable; found tells an empty one from a missing one.
std::string EnvironmentText(const char* name, bool* found = nullptr);
