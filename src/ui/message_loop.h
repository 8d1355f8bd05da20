// The thread's message handling, shared by the program's main loop and by waits that must keep
// the windows painting and answering (a PGP run waiting for its console, for example).
#pragma once

#include <windows.h>

namespace ui {

// Called first for every message taken from the queue; true when it consumed the message.
using PreTranslateHook = bool (*)(MSG* msg);
void SetPreTranslateHook(PreTranslateHook hook);

// One message as the main loop handles it: the hook, dialog keyboard navigation, dispatch.
void HandleQueuedMessage(MSG& msg);

// Waits for the handle for at most timeoutMs (INFINITE: no limit) while the thread's messages
// are handled. true when the handle was signalled. A WM_QUIT taken meanwhile is posted again
// when the wait ends.
bool WaitHandlingMessages(HANDLE handle, DWORD timeoutMs);

}  // namespace ui
