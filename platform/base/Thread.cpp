/*
 * Ties a thread to the object that describes it. AfxBeginThread fills in a CWinThread and starts
 * its thread held, then Trampoline runs the routine on that thread and deletes the object unless
 * m_bAutoDelete was cleared. A caller that uses the returned pointer after the routine may have
 * ended must clear m_bAutoDelete first, which is certain to be in time only with CREATE_SUSPENDED.
 */
#include "platform/base/Thread.h"

IMPLEMENT_DYNAMIC(CWinThread, CObject)

CWinThread::~CWinThread()
{
    if (m_hThread)
        ::CloseHandle(m_hThread);
}

DWORD CWinThread::ResumeThread()
{
    return ::ResumeThread(m_hThread);
}

BOOL CWinThread::SetThreadPriority(int priority)
{
    m_nPriority = priority;
    return TRUE;
}

DWORD CWinThread::Trampoline(LPVOID self)
{
    auto* thread = static_cast<CWinThread*>(self);
    UINT code = thread->m_pfnThreadProc(thread->m_pThreadParams);
    // The exit code is already in a local, because the object may be gone by the return.
    if (thread->m_bAutoDelete)
        delete thread;
    return code;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize, DWORD createFlags,
                           void* security)
{
    if (!proc)
        return nullptr;
    auto* thread = new CWinThread;
    thread->m_pfnThreadProc = proc;
    thread->m_pThreadParams = param;
    thread->m_nPriority = priority;
    // Started held, so that the object is complete before the routine can end and delete it.
    thread->m_hThread = ::CreateThread(security, stackSize, &CWinThread::Trampoline, thread, CREATE_SUSPENDED,
                                       &thread->m_nThreadID);
    if (!thread->m_hThread) {
        delete thread;
        return nullptr;
    }
    if (!(createFlags & CREATE_SUSPENDED))
        ::ResumeThread(thread->m_hThread);
    return thread;
}
