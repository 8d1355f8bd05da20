#include "ui/control_layout.h"

void MoveControl(HWND control, int x, int y, int width, int height) {
    if (!control) return;
    // The bits of the old place are not copied along: during a drag of the frame they may be half
    // painted or lie under a neighbour, and a button would show them until it was hidden and shown
    // again.
    ::SetWindowPos(control, nullptr, x, y, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOCOPYBITS);
    // Its frame and its own children too (a list's header, which the list sizes as it sizes).
    ::RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}
