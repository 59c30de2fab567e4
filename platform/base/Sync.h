// Synchronisation: waitable events, semaphores and threads behind HANDLE values, the object
// wrappers CEvent, CSemaphore, CCriticalSection and CSingleLock, Sleep and the interlocked
// operations.
//
// A HANDLE from CreateEvent, CreateSemaphore or CreateThread stays valid until CloseHandle; a wait
// on a handle that is not (or no longer) open fails with WAIT_FAILED instead of touching memory.
#pragma once

#include <memory>

#include "platform/base/Object.h"

// ---- handles ------------------------------------------------------------------------------
HANDLE CreateEvent(void* security, BOOL manualReset, BOOL initialState, LPCTSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
HANDLE CreateSemaphore(void* security, LONG initialCount, LONG maximumCount, LPCTSTR name);
// FALSE (and no change) when the count would exceed the maximum.
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);
BOOL CloseHandle(HANDLE h);

// WAIT_OBJECT_0 when the object is signalled (an auto-reset event is then reset, a semaphore
// counted down), WAIT_TIMEOUT after timeout milliseconds (0: just test; INFINITE: never),
// WAIT_FAILED for a handle that is not open.
DWORD WaitForSingleObject(HANDLE h, DWORD timeout);

void Sleep(DWORD milliseconds);
DWORD GetCurrentThreadId();
// How often threads have come back from the waits and sleeps above since the process started,
// whatever woke them; a program at rest adds none.
long long MvThreadWakeUps();

// ---- interlocked operations (sequentially consistent); each returns what its name says -------
LONG InterlockedIncrement(volatile LONG* target);                                      // the new value
LONG InterlockedDecrement(volatile LONG* target);                                      // the new value
LONG InterlockedExchange(volatile LONG* target, LONG value);                           // the old value
LONG InterlockedExchangeAdd(volatile LONG* target, LONG value);                        // the old value
LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand); // the old value
void* InterlockedExchangePointer(void* volatile* target, void* value);                 // the old value

// ---- object wrappers ----------------------------------------------------------------------
class CSyncObject : public CObject {
    DECLARE_DYNAMIC(CSyncObject)
public:
    ~CSyncObject() override;
    CSyncObject(const CSyncObject&) = delete;
    CSyncObject& operator=(const CSyncObject&) = delete;
    // TRUE when acquired within the time-out.
    virtual BOOL Lock(DWORD timeout = INFINITE);
    virtual BOOL Unlock() = 0;
    operator HANDLE() const { return m_hObject; }

    HANDLE m_hObject = nullptr;

protected:
    CSyncObject() = default;
};

class CEvent : public CSyncObject {
    DECLARE_DYNAMIC(CEvent)
public:
    explicit CEvent(BOOL initiallyOwn = FALSE, BOOL manualReset = FALSE, LPCTSTR name = nullptr,
                    void* security = nullptr);
    BOOL SetEvent() { return ::SetEvent(m_hObject); }
    BOOL ResetEvent() { return ::ResetEvent(m_hObject); }
    BOOL Unlock() override { return TRUE; }
};

class CSemaphore : public CSyncObject {
    DECLARE_DYNAMIC(CSemaphore)
public:
    explicit CSemaphore(LONG initialCount = 1, LONG maxCount = 1, LPCTSTR name = nullptr,
                        void* security = nullptr);
    BOOL Unlock() override { return Unlock(1, nullptr); }
    BOOL Unlock(LONG count, LONG* previousCount = nullptr)
    {
        return ::ReleaseSemaphore(m_hObject, count, previousCount);
    }
};

// A recursive lock: the thread that holds it may take it again.
class CCriticalSection : public CSyncObject {
    DECLARE_DYNAMIC(CCriticalSection)
public:
    CCriticalSection();
    ~CCriticalSection() override;
    BOOL Lock() { return Lock(INFINITE); }
    BOOL Lock(DWORD timeout) override;
    BOOL Unlock() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Holds one sync object for a scope; the destructor releases it when it is held.
class CSingleLock {
public:
    explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE);
    ~CSingleLock();
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;
    BOOL Lock(DWORD timeout = INFINITE);
    BOOL Unlock();
    BOOL IsLocked() const { return m_locked; }

private:
    CSyncObject* m_object;
    BOOL m_locked = FALSE;
};
