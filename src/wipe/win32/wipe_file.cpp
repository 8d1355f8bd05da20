/*
 * Runs the shared overwrite loop on Windows files, for one file directly or for a list on a
 * background thread. StartWipeJob splits off the first path, creates the thread and signals
 * goEvent; WipeWorker then overwrites, deletes if asked and takes the next path until the list is
 * empty, a file cannot be opened or a stop is seen. StopWipeJob signals stopEvent and blocks until
 * the thread is gone. The caller's thread handle is closed and nulled here, outside the worker.
 */
#include "wipe/win32/wipe_file.h"

#include "pgp/error_codes.h"
#include "pgp/win32/error_reporter.h"
#include "wipe/overwrite.h"
#include "wipe/win32/wipe_job.h"
#include "wipe/wipe_list.h"

namespace {

class FileTarget : public OverwriteTarget {
public:
    FileTarget(HANDLE file, HANDLE stop) : m_file(file), m_stop(stop) {}
    uint64_t Size() override {
        LARGE_INTEGER end = {};
        LARGE_INTEGER zero = {};
        if (!::SetFilePointerEx(m_file, zero, &end, FILE_END)) return 0;
        return static_cast<uint64_t>(end.QuadPart);
    }
    void Rewind() override {
        LARGE_INTEGER zero = {};
        ::SetFilePointerEx(m_file, zero, nullptr, FILE_BEGIN);
    }
    void Write(const unsigned char* data, size_t size) override {
        DWORD written = 0;
        ::WriteFile(m_file, data, static_cast<DWORD>(size), &written, nullptr);
    }
    // Without a flush for each block, a later pass could replace an earlier one in the cache
    // before it reached the disk.
    void Commit() override { ::FlushFileBuffers(m_file); }
    bool StopRequested() override {
        // A null event means the wipe cannot be stopped; the zero timeout polls without waiting.
        if (!m_stop || ::WaitForSingleObject(m_stop, 0) != WAIT_OBJECT_0) return false;
        ::SetEvent(m_stop);  // seeing the auto-reset event cleared it; the request stays in force
        return true;
    }
    uint32_t TickCount() override { return ::GetTickCount(); }

private:
    HANDLE m_file;
    HANDLE m_stop;
};

bool StopIsSet(HANDLE stop) {
    if (::WaitForSingleObject(stop, 0) != WAIT_OBJECT_0) return false;
    ::SetEvent(stop);
    return true;
}

// The box has no owner, because an owned one would tie the worker to the user-interface thread,
// which may be blocked in StopWipeJob.
void ShowWorkerMessage(const std::string& text, const char* caption, UINT icon) {
    ::MessageBoxA(nullptr, text.c_str(), caption, MB_OK | icon | MB_SETFOREGROUND);
}

}  // namespace

void PrepareForWipe(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA status;
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &status)) return;
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
}

bool OverwriteFile(const std::string& path, int passes, HANDLE stopEvent) {
    // Share mode 0 makes the open fail while another handle is open, and keeps others out during
    // the passes. The handle must therefore be closed before the callers delete the file.
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        CErrorReporter reporter;
        reporter.ReportError(ERR_FILE_OPEN, "E16, " + path);
        return false;
    }
    FileTarget target(file, stopEvent);
    bool done = OverwritePasses(target, passes);
    ::CloseHandle(file);
    return done;
}

DWORD WINAPI WipeWorker(LPVOID parameter) {
    WipeJob& job = *static_cast<WipeJob*>(parameter);
    job.finished = false;
    ::WaitForSingleObject(job.goEvent, INFINITE);
    for (;;) {
        if (StopIsSet(job.stopEvent)) break;
        ::ResetEvent(job.idleEvent);
        bool ok = OverwriteFile(job.current, job.passes, job.stopEvent);
        ::SetEvent(job.idleEvent);
        // A stop and a failed open both end the whole job here, with no summary.
        if (!ok) break;
        if (job.deleteFiles && !::DeleteFileA(job.current.c_str())) {
            ShowWorkerMessage("'" + job.current + "'\nFile couldn't be deleted.", "Corvane Error 005",
                              MB_ICONSTOP);
            // The summary leaves out files still on disk: a count of 3 with one failed deletion
            // reports 2.
            --job.count;
        }
        if (job.rest.empty()) {
            ShowWorkerMessage(WipeSummaryText(job.count), "Corvane", MB_ICONINFORMATION);
            break;
        }
        if (!TakeNextPath(job.rest, job.current)) break;
        PrepareForWipe(job.current);
    }
    ::SetEvent(job.exitedEvent);
    job.finished = true;
    return 0;
}

// Also tidies up: the handle of a finished worker is closed here, so asking may change thread.
bool WipeJobBusy(WipeJob& job, HANDLE& thread) {
    if (job.finished && thread) {
        ::CloseHandle(thread);
        thread = nullptr;
    }
    return thread != nullptr;
}

void StartWipeJob(WipeJob& job, HANDLE& thread, const std::string& fileList, int passes, bool deleteFiles) {
    WipeJobBusy(job, thread);
    // Split into locals first, so a list without "|" leaves the job untouched and starts no
    // thread.
    std::string rest = fileList;
    std::string current;
    if (!TakeNextPath(rest, current)) return;
    job.current = current;
    job.rest = rest;
    // Busy from now on, before the new thread has had a chance to say so itself.
    job.finished = false;
    DWORD id = 0;
    thread = ::CreateThread(nullptr, 0, WipeWorker, &job, 0, &id);
    if (!thread) {
        job.finished = true;
        return;
    }
    PrepareForWipe(job.current);
    job.passes = passes;
    job.deleteFiles = deleteFiles;
    ::SetEvent(job.idleEvent);
    ::ResetEvent(job.stopEvent);
    ::ResetEvent(job.exitedEvent);
    ::SetEvent(job.goEvent);
}

void StopWipeJob(WipeJob& job, HANDLE& thread) {
    if (!WipeJobBusy(job, thread)) return;
    // Signalling goEvent as well wakes a worker that has not begun; it then sees the stop before
    // touching a file.
    if (::WaitForSingleObject(thread, 0) == WAIT_TIMEOUT) {
        ::SetEvent(job.stopEvent);
        ::SetEvent(job.goEvent);
        ::WaitForSingleObject(job.exitedEvent, INFINITE);
        // The worker has said it is ending; let it really be gone before its job is touched again.
        ::WaitForSingleObject(thread, INFINITE);
    }
    ::CloseHandle(thread);
    thread = nullptr;
    job.finished = true;
}
