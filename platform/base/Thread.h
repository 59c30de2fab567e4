// Threads: CreateThread with a waitable handle, and the framework's CWinThread/AfxBeginThread.
#pragma once

#include "platform/base/Sync.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID param);
using AFX_THREADPROC = UINT (*)(LPVOID param);

constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD STILL_ACTIVE = 259;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// Starts fn(param) on a new thread (held until ResumeThread with CREATE_SUSPENDED). The handle is
// signalled when the thread has ended; null when no thread could be started.
HANDLE CreateThread(void* security, SIZE_T stackSize, LPTHREAD_START_ROUTINE fn, LPVOID param, DWORD flags,
                    DWORD* threadId);
// The previous suspend count (1 when this call started the thread), or (DWORD)-1 on failure.
DWORD ResumeThread(HANDLE thread);
// STILL_ACTIVE while the thread runs, then the value its routine returned.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);

class CWinThread : public CObject {
    DECLARE_DYNAMIC(CWinThread)
public:
    ~CWinThread() override;
    DWORD ResumeThread();
    // Thread priorities are recorded only: the program's threads all run at normal priority.
    BOOL SetThreadPriority(int priority);
    int GetThreadPriority() const { return m_nPriority; }

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    // Deleted by its thread when the routine returns.
    BOOL m_bAutoDelete = TRUE;

private:
    friend CWinThread* AfxBeginThread(AFX_THREADPROC, LPVOID, int, UINT, DWORD, void*);
    static DWORD Trampoline(LPVOID self);
    CWinThread() = default;
    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;
    int m_nPriority = THREAD_PRIORITY_NORMAL;
};

// Runs proc(param) on a new worker thread; null when it cannot start.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0, void* security = nullptr);
