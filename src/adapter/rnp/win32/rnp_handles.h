// Small owners of RNP's handles, and today's ring pair loaded, read and saved through them.
#pragma once

#include <rnp/rnp.h>
#include <rnp/rnp_err.h>

#include <string>

#include "adapter/modern_trust.h"
#include "adapter/rnp/modern_side.h"

// A pass phrase into the buffer of RNP's pass provider callback; false when it does not fit.
bool CopyPassPhrase(const std::string& pass, char buf[], size_t len);

// A string RNP allocated, freed (and cleared) when it goes.
class RnpText {
public:
    RnpText() = default;
    ~RnpText();
    RnpText(const RnpText&) = delete;
    RnpText& operator=(const RnpText&) = delete;
    char** Out() { return &p_; }
    std::string Str() const { return p_ ? std::string(p_) : std::string(); }

private:
    char* p_ = nullptr;
};

class RnpKey {
public:
    RnpKey() = default;
    ~RnpKey() { if (k_) rnp_key_handle_destroy(k_); }
    RnpKey(const RnpKey&) = delete;
    RnpKey& operator=(const RnpKey&) = delete;
    rnp_key_handle_t* Out() { return &k_; }
    rnp_key_handle_t Get() const { return k_; }

private:
    rnp_key_handle_t k_ = nullptr;
};

// Input from memory (copied by RNP, so the caller may zero its own) or a file.
class RnpInput {
public:
    explicit RnpInput(const std::string& data);
    ~RnpInput() { if (in_) rnp_input_destroy(in_); }
    RnpInput(const RnpInput&) = delete;
    RnpInput& operator=(const RnpInput&) = delete;
    rnp_input_t Get() const { return in_; }

private:
    rnp_input_t in_ = nullptr;
};

// Output to memory; Take gives what was written and zeroes RNP's copy.
class RnpOutput {
public:
    RnpOutput();
    ~RnpOutput();
    RnpOutput(const RnpOutput&) = delete;
    RnpOutput& operator=(const RnpOutput&) = delete;
    rnp_output_t Get() const { return out_; }
    std::string Take();

private:
    rnp_output_t out_ = nullptr;
};

// An RNP context on today's ring pair (missing files are empty rings).
// RNP's index of the key's nth user ID, photos passed over (the uid count when there is none).
size_t RnpUidIndex(rnp_key_handle_t key, size_t nth);

// Whether the key (primary or subkey) has an encryption key at all, and one still valid.
struct EncryptionKeys {
    bool any = false, usable = false;
};
EncryptionKeys FindEncryptionKeys(rnp_key_handle_t key);

class ModernRings {
public:
    // counts: what makes a user ID valid (config.txt's).
    ModernRings(const std::string& pubring, const std::string& secring, const TrustCounts& counts = TrustCounts());
    ~ModernRings();
    ModernRings(const ModernRings&) = delete;
    ModernRings& operator=(const ModernRings&) = delete;

    rnp_ffi_t Ffi() const { return ffi_; }
    bool Ok() const { return ffi_ != nullptr && loaded_; }
    const std::string& PublicPath() const { return pub_; }
    const std::string& SecretPath() const { return sec_; }
    // The keys as PGP 2.6's texts show them, with their owner trust and validity.
    ModernKeys Keys() const;
    // Owner trust and the disabled mark, by fingerprint (the public ring's trust packets).
    ModernTrust& Trust() { return trust_; }
    bool Locate(const std::string& keyId64, RnpKey& key) const;
    // Data signatures are checked whatever their hash; this tells the ones whose hash RNP's own
    // security profile calls insecure at the signature's time (MD5, SHA-1 of late).
    bool WeakDataHash(const std::string& hash, uint32_t time) const;
    // Both rings written under other names first, then put in place; the secret ring only when
    // it holds a key or existed. The public ring gets its trust packets, validity brought up to date.
    bool Save();

private:
    rnp_ffi_t ffi_ = nullptr;
    rnp_ffi_t profile_ = nullptr;   // RNP's default rules, only asked
    bool loaded_ = false;
    std::string pub_, sec_;
    ModernTrust trust_;
    TrustCounts counts_;
};
