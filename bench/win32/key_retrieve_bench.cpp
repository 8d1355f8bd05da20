// One key retrieval from a key server, from the start of the worker to the key's arrival at the
// main window, with a progress window that answers at once (the pacing of the real one is by
// design and left out). Usage: key_retrieve_bench SERVER PORT SEARCH [RUNS]; SERVER is what the
// key server field holds (a host, or hkps://host:port, which brings its own port).
#include <windows.h>
#include <process.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "keyserver/key_server_defaults.h"
#include "keyserver/win32/key_server_job.h"
#include "keyserver/win32/key_server_worker.h"

namespace {

// Measures key retrievals by running the real worker thread against a server and noting when its
// result message reaches a window. The main thread owns one message-only window that plays both
// the main and the progress window, and it must keep pumping messages while the worker runs.
// Answer stamps the arrival time and the size of the text in the shared job, and main turns the
// two clock readings into milliseconds and sorts them for the summary.
LARGE_INTEGER g_arrived;
size_t g_keyBytes = 0;
KeyServerJob* g_job = nullptr;

LRESULT CALLBACK Answer(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_KEY_RETRIEVED) {
        ::QueryPerformanceCounter(&g_arrived);
        g_keyBytes = g_job->text.size();
        return 1;
    }
    // Each progress message gets 1 at once, so no display work or pacing enters the measured time.
    if (msg >= WM_PROGRESS_BEGIN && msg <= WM_PROGRESS_ERROR) return 1;
    return ::DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: key_retrieve_bench HOST PORT SEARCH [RUNS]\n");
        return 2;
    }
    int runs = argc > 4 ? std::atoi(argv[4]) : 20;
    WSADATA wsa;
    ::WSAStartup(MAKEWORD(1, 1), &wsa);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Answer;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "KeyRetrieveBench";
    ::RegisterClassA(&wc);
    HWND window = ::CreateWindowA("KeyRetrieveBench", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);

    CRITICAL_SECTION lock;
    ::InitializeCriticalSection(&lock);
    KeyServerJob job;
    g_job = &job;
    job.lock = &lock;
    job.cancelledEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    job.failedEvent = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    job.cancelEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        job.Clear();
        job.lock = &lock;
        job.host = argv[1];
        job.port = std::atoi(argv[2]);
        job.search = argv[3];
        job.pathTemplate = keyserver_defaults::kExtractPath;
        job.listingFirst = false;
        job.mainWindow = window;
        job.progressWindow = window;
        g_arrived.QuadPart = 0;
        LARGE_INTEGER started;
        ::QueryPerformanceCounter(&started);
        HANDLE thread = reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, KeyServerWorkerThread, &job, 0, nullptr));
        while (::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
            MSG msg;
            while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
        }
        ::CloseHandle(thread);
        if (!g_arrived.QuadPart) {
            std::fprintf(stderr, "run %d: no key arrived\n", i + 1);
            return 1;
        }
        times.push_back(1000.0 * static_cast<double>(g_arrived.QuadPart - started.QuadPart) /
                        static_cast<double>(frequency.QuadPart));
    }
    std::sort(times.begin(), times.end());
    std::printf("corvane retrieve from %s (%d runs, %zu bytes of answer): min %.1f ms, median %.1f ms, max %.1f ms\n", argv[1], runs,
                g_keyBytes, times.front(), times[times.size() / 2], times.back());
    return 0;
}
