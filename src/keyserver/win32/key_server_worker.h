// The key-server worker: one retrieval (with or without a listing first) or one sending.
#pragma once

#include "keyserver/win32/key_server_job.h"

// 0 after a delivered result, 1 otherwise.
int KeyServerWorker(KeyServerJob& job);
// The thread procedure; the parameter is the job.
unsigned __stdcall KeyServerWorkerThread(void* job);
