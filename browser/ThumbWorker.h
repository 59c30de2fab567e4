// The thumbnail worker of one browser panel: one thread that makes the cells of a folder's
// pictures, the items in view first, reading records from the cache or decoding the pictures.
// A few decoder threads read and decode the next items ahead of it; the worker alone hands the
// cells over, in the order it chose them, and writes the records.
//
// The worker never sends the UI thread a message and never waits for it: the names of a pass are
// handed over with the request, the first item in view is kept in an atomic that the panel sets
// whenever its list scrolls, and finished cells wait in a queue that the UI thread empties when
// told (the notify callback runs on the worker as the queue stops being empty). So the UI thread
// stops a pass by waiting for the worker and its decoders alone, at most as long as the items in
// work, without running any other message inside the wait.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "browser/ThumbMaker.h"

class CThumbWorker {
public:
    struct Placed {
        int index;
        ThumbCell cell;
    };

    // decoders: the threads that decode beside the worker; 0 takes DefaultDecoders().
    explicit CThumbWorker(std::function<void()> notify = {}, int decoders = 0);
    ~CThumbWorker();
    CThumbWorker(const CThumbWorker&) = delete;
    CThumbWorker& operator=(const CThumbWorker&) = delete;

    // One fewer than the cores, at most 4 and at least 1.
    static int DefaultDecoders();

    // Starts the thread idle; TRUE when it runs (also when it ran already).
    BOOL Start();
    BOOL IsStarted() const { return m_thread != nullptr; }
    // Requests one pass over names (the item index is the name's index; empty names are left out)
    // of folder. The worker must be idle: every request follows Start or StopPass.
    void RequestPass(const CString& folder, std::vector<CString> names, std::shared_ptr<const CThumbMaker> maker);
    // Ends the pass after the items being decoded, waits until the worker is idle and drops the
    // cells it left, so that none of them reaches the next list.
    void StopPass();
    // Ends the thread and waits for it; nothing when it was never started.
    void StopWorker();

    // The first item in view of the list; the worker takes it again before every item.
    void SetFirstVisibleItem(int index) { m_firstVisible.store(index, std::memory_order_relaxed); }
    // UI thread: the cells finished since the last call, in the order they were made.
    std::vector<Placed> TakeCells();
    // TRUE while a pass runs or is requested.
    BOOL IsBusy() const;
    // Waits up to timeout milliseconds for the worker to be idle; TRUE when it is.
    BOOL WaitIdle(DWORD timeout) const;

private:
    // An item handed to the decoders. A job is dropped only while no decoder holds it.
    struct Job {
        enum class State { Queued, Running, Done } state = State::Queued;
        BOOL made = FALSE;
        ThumbCell cell;
        ThumbRecordToKeep keep;
    };

    static DWORD ThumbWorkerProc(LPVOID param);
    static DWORD DecoderProc(LPVOID param);
    void GenerateThumbnails();
    void DecodeJobs();
    void StopDecoders();

    std::function<void()> m_notify;
    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
    HANDLE m_request = nullptr; // semaphore, at most 5 pending
    HANDLE m_done = nullptr;    // manual reset: signalled while idle
    std::atomic<int> m_abort{0};
    std::atomic<int> m_quit{0};
    std::atomic<int> m_firstVisible{0};

    // The pass's input: written by the UI thread only while the worker is idle.
    CString m_folder;
    std::vector<CString> m_names;
    std::shared_ptr<const CThumbMaker> m_maker;
    int m_generation = 0;

    // The decoders' share: the jobs of the pass by item index, the ones still to start in the
    // order the worker wants them, and the pass's cache folder.
    int m_decoderCount = 1;
    std::vector<HANDLE> m_decoders;
    std::mutex m_jobsMutex;
    std::condition_variable m_jobsChanged;
    std::map<int, Job> m_jobs;
    std::deque<int> m_queue;
    int m_running = 0;
    bool m_decodersQuit = false;
    CString m_cache;

    std::mutex m_cellsMutex;
    std::vector<Placed> m_cells;
    int m_cellsGeneration = 0;
};
