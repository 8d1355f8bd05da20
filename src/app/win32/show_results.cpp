// The results window as the procedures use it.
#include "app/win32/main_dialog.h"
#include "app/win32/results_dialog.h"

bool CMainDialog::ShowResults(const std::string& text, const std::string& caption, bool copyAllowed,
                              bool questionMode) {
    CResultsDialog dialog(m_hWnd);
    dialog.fixedFont = FixedFontResults != 0;
    dialog.copyAllowed = copyAllowed;
    dialog.askMode = questionMode;
    dialog.text = text;
    dialog.caption = caption;
    dialog.rememberedSize = &ResultsSize;
    dialog.DoModal();
    // askMode carries the answer as well as the question: it goes in as questionMode, and what it
    // holds once DoModal returns is the result.
    return dialog.askMode;
}
