// Arbitrary files as the adapter reads them before the engine sees them: armor, multi-part
// messages (further parts cut from the same data), clear-signed text, the engine's status lines
// and the file name a message stores. Nothing crashes; refused input yields no data; a stored
// name becomes a file beside the input or the default name, never a path elsewhere.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "adapter/output_names.h"
#include "adapter/pgp_armor.h"
#include "adapter/pgp_packets.h"
#include "adapter/pgp_report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string stored = in.ConsumeRandomLengthString(300);
    const std::string second = in.ConsumeRandomLengthString(4000);
    const std::string first = in.ConsumeRemainingBytesAsString();
    PgpInput r = ReadPgpInput(first, "C:\\in\\m.as1", [&](const std::string&, std::string& out) {
        out = second;
        return !second.empty();
    });
    if ((r.kind == PgpInput::NotPgp || r.kind == PgpInput::BadArmor) && (!r.data.empty() || r.text.empty())) std::abort();
    if (r.kind == PgpInput::MultiPart && r.parts < 1) std::abort();
    ClearSignedTextAsPgp(first);
    FirstSignatureTime(first);
    ParseEngineOutput(first);
    const std::string out = DecryptOutputName("C:\\in\\m.asc", "", true, stored);
    if (out != "C:\\in\\m" && (out.compare(0, 6, "C:\\in\\") != 0 || !IsPlainFileName(out.substr(6)))) std::abort();
    return 0;
}
