// Overwriting and deleting files: the pieces shared by WipeFile and the wipe worker.
#pragma once

#include <windows.h>

#include <string>

struct WipeJob;

// Makes the file hidden alone (read-only, system and archive cleared) so it can be opened for
// writing. Failures are ignored.
void PrepareForWipe(const std::string& path);

// Overwrites the whole file passes times with pseudo-random data in committed 8192-byte blocks.
// A file that cannot be opened is reported ("E16, " + path) and gives false; so does a stop,
// which is seen before every block.
bool OverwriteFile(const std::string& path, int passes, HANDLE stopEvent);

// The wipe worker's thread procedure; the parameter is the WipeJob.
DWORD WINAPI WipeWorker(LPVOID job);

// Starting and stopping the worker for a job. thread is the worker reference (null: none).
// Both run on the user-interface thread.
void StartWipeJob(WipeJob& job, HANDLE& thread, const std::string& fileList, int passes, bool deleteFiles);
void StopWipeJob(WipeJob& job, HANDLE& thread);
// true while a worker is referenced and has not finished.
bool WipeJobBusy(WipeJob& job, HANDLE& thread);
