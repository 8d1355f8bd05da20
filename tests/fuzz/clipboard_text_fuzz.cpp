// Any clipboard text through every text transformation (and as the start of a dropped file):
// nothing may crash, and wrapped lines must fit their limit.
#include "app/first_packet.h"
#include "procedures/report_cleanup.h"
#include "text/armor_recognition.h"
#include "text/quote_text.h"
#include "text/signature_cleanup.h"
#include "text/word_wrap.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int column = static_cast<int8_t>(data[0]);
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);

    const ClipboardClassification kinds = ClassifyClipboardText(input, false, false);
    // The key block handed to PGP is a piece of the text, and its kind is the one classified.
    bool secret = false;
    const std::string block = FirstKeyBlock(input, &secret);
    if (input.find(block) == std::string::npos || (kinds.keysOnClipboard && secret != kinds.secretKeys))
        std::abort();
    // The blocks added start with that one, and a private block among them is told.
    bool withSecret = false;
    const std::string blocks = KeyBlocksToAdd(input, &withSecret);
    if (blocks.compare(0, block.size(), block) != 0 || (secret && !withSecret) ||
        (withSecret && blocks.find("-----BEGIN PGP PRIVATE KEY BLOCK") == std::string::npos))
        std::abort();
    // A dropped file's first bytes: any kind, never a read past them.
    ClassifyFileStart(input.substr(0, kFileStartBytes));

    std::string text = input;
    WrapText(text, column);
    if (WrapApplies(input, column)) {
        const std::size_t limit = static_cast<std::size_t>(column) - 1;
        if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)
            std::abort();
        for (std::size_t start = 0, crlf; (crlf = text.find("\r\n", start)) != std::string::npos;
             start = crlf + 2)
            if (crlf - start > limit)
                std::abort();
    }
    CleanMarkerLines(text);

    text = input;
    QuoteText(text, ">");
    text = input;
    CleanSignatureHeaders(text, column & 1);
    if (text.size() > input.size())
        std::abort();

    const ReportFragments fragments = {kFileHasSignatureMessage, "Plaintext filename: "};
    CleanReport(input, ReportCheck, fragments);
    CleanReport(input, ReportDecrypt, fragments);
    CleanReport(input, ReportDetached, {"", ""});
    return 0;
}
