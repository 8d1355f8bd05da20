// The report of a signature check, headed by what it means, so that a bad signature cannot be
// taken for a good one.
#include <windows.h>

#include "app/win32/main_dialog.h"
#include "app/win32/results_dialog.h"
#include "pgp/win32/language_file.h"
#include "pgp/win32/pgp_config_file.h"
#include "procedures/pgp_words.h"

namespace {

// The fragment PGP prints for the English message in the user's language ("" when English).
std::string Translated(const std::string& message, const std::string& language, CLanguageFile& catalogue) {
    if (language == "en") return std::string();
    std::string fragment = message;
    return catalogue.FindTranslatedFragment(fragment, language) ? fragment : std::string();
}

}  // namespace

void CMainDialog::ShowSignatureReport(const std::string& report, const std::string& output) {
    std::string language;
    CPgpConfigFile config(ConfigFilePath);
    if (ConfigFilePath.empty() || !config.Get("Language", language) || language.empty()) language = "en";
    CLanguageFile catalogue(PGPPath + "language.txt");
    SignatureVerdict verdict = SignatureVerdictOf(output, Translated("Good signature from user", language, catalogue),
                                                  Translated("Bad signature from user", language, catalogue));
    CResultsDialog dialog(m_hWnd);
    dialog.fixedFont = FixedFontResults != 0;
    dialog.copyAllowed = false;
    dialog.text = report;
    dialog.caption = "Check signature";
    dialog.headline = SignatureHeadline(verdict);
    dialog.headlineIcon = verdict == SignatureVerdict::Good ? IDI_INFORMATION
                          : verdict == SignatureVerdict::Bad ? IDI_HAND
                                                             : IDI_EXCLAMATION;
    dialog.rememberedSize = &ResultsSize;
    dialog.DoModal();
}
