/*
 * Keeps one process-wide handler pointer, which a later call replaces and null removes.
 */
#include "ui/help_request.h"

namespace {

HelpRequestHandler g_handler = nullptr;

}  // namespace

void SetHelpRequestHandler(HelpRequestHandler handler) { g_handler = handler; }

bool RequestHelp(HWND window, UINT helpId) {
    if (!g_handler) return false;
    g_handler(window, helpId);
    return true;
}
