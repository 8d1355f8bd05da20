// PGP 2.6's reading of its input before anything is decrypted: armor headers and checksums,
// multi-part messages (.as1, .as2 ... or .a01 ...), and input that holds no PGP data at all.
#pragma once

#include <functional>
#include <string>

struct PgpInput {
    enum Kind {
        Binary,        // PGP packets as they stand
        Armored,       // one armored block, sound
        ClearSigned,   // a clear-signed text
        MultiPart,     // data holds the packets of all parts
        NotPgp,        // no PGP data (a broken armor header too): text holds PGP's error
        BadArmor,      // armor that cannot be decoded (checksum, a missing part): text holds the error
    } kind = NotPgp;
    std::string text;   // PGP's warnings or error, "\n" line ends
    std::string data;   // Armored, MultiPart: the decoded packets
    int parts = 0;
};

// The file of part n of a multi-part message whose first part is firstPart: "mp.as1" -> "mp.as2",
// "mp.a01" -> "mp.a02" (10 parts or more).
std::string MultiPartFileName(const std::string& firstPart, int n, int count);

// content is the file's data, fileName its name as given; readPart(name, data) reads another part.
PgpInput ReadPgpInput(const std::string& content, const std::string& fileName,
                      const std::function<bool(const std::string&, std::string&)>& readPart);

// PGP 2.6 gives a clear-signed text back without the line end before the signature and with
// CR LF line ends; the engine's output has one more line end and LF ends.
std::string ClearSignedTextAsPgp(const std::string& engineText);
