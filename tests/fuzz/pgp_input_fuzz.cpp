// Arbitrary files as the adapter reads them before the engine sees them: armor, multi-part
// messages (further parts cut from the same data), clear-signed text, the engine's status lines
// and the file name a message stores. Nothing crashes; refused input yields no data; a stored
// name becomes a file beside the input or the default name, never a path elsewhere. And the
// armor the adapter writes, with any comment and any +armorlines, reads back whole.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "adapter/output_names.h"
#include "adapter/pgp_armor.h"
#include "adapter/pgp_packets.h"
#include "adapter/pgp_report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int lines = in.ConsumeBool() ? in.ConsumeIntegral<int>() : in.ConsumeIntegralInRange<int>(0, 12);
    const std::string comment = in.ConsumeRandomLengthString(80);
    const std::string stored = in.ConsumeRandomLengthString(300);
    const std::string second = in.ConsumeRandomLengthString(4000);
    const std::string first = in.ConsumeRemainingBytesAsString();
    PgpInput r = ReadPgpInput(first, "C:\\in\\m.as1", [&](const std::string&, std::string& out) {
        out = second;
        return !second.empty();
    });
    if ((r.kind == PgpInput::NotPgp || r.kind == PgpInput::BadArmor) && (!r.data.empty() || r.text.empty())) std::abort();
    if (r.kind == PgpInput::MultiPart && r.parts < 1) std::abort();
    const std::vector<std::string> parts = ArmorParts(second, &comment, lines);
    std::map<std::string, std::string> files;
    for (size_t n = 1; n <= parts.size(); ++n)
        files[MultiPartFileName("w.as1", static_cast<int>(n), static_cast<int>(parts.size()))] = parts[n - 1];
    PgpInput back = ReadPgpInput(parts[0], "w.as1", [&files](const std::string& name, std::string& out) {
        auto f = files.find(name);
        if (f == files.end()) return false;
        out = f->second;
        return true;
    });
    if (back.kind != (parts.size() == 1 ? PgpInput::Armored : PgpInput::MultiPart) || back.data != second) std::abort();
    PgpArmorHeaders(first, &comment);
    ClearSignedTextAsPgp(first);
    FirstSignatureTime(first);
    ParseEngineOutput(first);
    const std::string out = DecryptOutputName("C:\\in\\m.asc", "", true, stored);
    if (out != "C:\\in\\m" && (out.compare(0, 6, "C:\\in\\") != 0 || !IsPlainFileName(out.substr(6)))) std::abort();
    return 0;
}
