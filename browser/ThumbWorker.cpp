#include "browser/ThumbWorker.h"

#include <algorithm>
#include <set>
#include <thread>

#include "browser/FileItem.h"
#include "platform/base/Thread.h"

namespace thumb_worker_impl {

constexpr LONG kMaxRequests = 5;
constexpr int kMaxDecoders = 4;
// Items handed to the decoders ahead of the one the worker waits for, per decoder: enough to keep
// every decoder busy while the worker hands a cell over.
constexpr int kAheadPerDecoder = 2;

} // namespace thumb_worker_impl

CThumbWorker::CThumbWorker(std::function<void()> notify, int decoders)
    : m_notify(std::move(notify)), m_decoderCount(decoders > 0 ? decoders : DefaultDecoders())
{
}

int CThumbWorker::DefaultDecoders()
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, thumb_worker_impl::kMaxDecoders);
}

CThumbWorker::~CThumbWorker()
{
    StopWorker();
}

BOOL CThumbWorker::Start()
{
    if (m_thread)
        return TRUE;
    m_quit = 0;
    m_done = CreateEvent(nullptr, TRUE, TRUE, nullptr); // idle at first
    m_request = CreateSemaphore(nullptr, 0, thumb_worker_impl::kMaxRequests, nullptr);
    m_decodersQuit = false;
    for (int i = 0; m_done && m_request && i < m_decoderCount; ++i) {
        HANDLE decoder = CreateThread(nullptr, 0, &CThumbWorker::DecoderProc, this, 0, nullptr);
        if (!decoder)
            break;
        m_decoders.push_back(decoder);
    }
    if (static_cast<int>(m_decoders.size()) == m_decoderCount)
        m_thread = CreateThread(nullptr, 0, &CThumbWorker::ThumbWorkerProc, this, 0, &m_threadId);
    if (!m_thread) {
        StopDecoders();
        CloseHandle(m_done);
        CloseHandle(m_request);
        m_done = m_request = nullptr;
        return FALSE;
    }
    return TRUE;
}

void CThumbWorker::RequestPass(const CString& folder, std::vector<CString> names,
                               std::shared_ptr<const CThumbMaker> maker)
{
    if (!m_thread)
        return;
    m_folder = folder;
    m_names = std::move(names);
    m_maker = std::move(maker);
    {
        std::lock_guard<std::mutex> lock(m_cellsMutex);
        m_cells.clear();
        m_cellsGeneration = ++m_generation;
    }
    // Cleared here rather than by the worker as it wakes: a stop right after this request must
    // still end the pass it asked for.
    m_abort = 0;
    ResetEvent(m_done);
    ReleaseSemaphore(m_request, 1, nullptr);
}

void CThumbWorker::StopPass()
{
    m_abort = 1;
    if (!m_thread)
        return;
    // The worker sends nothing to this thread, so waiting for it alone cannot deadlock.
    WaitForSingleObject(m_done, INFINITE);
    std::lock_guard<std::mutex> lock(m_cellsMutex);
    m_cells.clear();
    ++m_cellsGeneration; // whatever the stopped pass made is stale from now on
}

void CThumbWorker::StopWorker()
{
    if (!m_thread)
        return;
    m_quit = 1;
    m_abort = 1;
    ReleaseSemaphore(m_request, 1, nullptr);
    WaitForSingleObject(m_thread, INFINITE);
    StopDecoders(); // the worker left none of them a job
    CloseHandle(m_thread);
    CloseHandle(m_request);
    CloseHandle(m_done);
    m_thread = m_request = m_done = nullptr;
    m_threadId = 0;
    std::lock_guard<std::mutex> lock(m_cellsMutex);
    m_cells.clear();
    ++m_cellsGeneration;
}

std::vector<CThumbWorker::Placed> CThumbWorker::TakeCells()
{
    std::vector<Placed> taken;
    std::lock_guard<std::mutex> lock(m_cellsMutex);
    taken.swap(m_cells);
    return taken;
}

void CThumbWorker::StopDecoders()
{
    {
        std::lock_guard<std::mutex> lock(m_jobsMutex);
        m_decodersQuit = true;
    }
    m_jobsChanged.notify_all();
    for (HANDLE decoder : m_decoders) {
        WaitForSingleObject(decoder, INFINITE);
        CloseHandle(decoder);
    }
    m_decoders.clear();
}

BOOL CThumbWorker::IsBusy() const
{
    return m_thread && WaitForSingleObject(m_done, 0) != WAIT_OBJECT_0;
}

BOOL CThumbWorker::WaitIdle(DWORD timeout) const
{
    return !m_thread || WaitForSingleObject(m_done, timeout) == WAIT_OBJECT_0;
}

DWORD CThumbWorker::ThumbWorkerProc(LPVOID param)
{
    auto* self = static_cast<CThumbWorker*>(param);
    for (;;) {
        WaitForSingleObject(self->m_request, INFINITE);
        if (self->m_quit)
            break;
        self->GenerateThumbnails();
    }
    return 0;
}

DWORD CThumbWorker::DecoderProc(LPVOID param)
{
    static_cast<CThumbWorker*>(param)->DecodeJobs();
    return 0;
}

void CThumbWorker::DecodeJobs()
{
    std::unique_lock<std::mutex> lock(m_jobsMutex);
    for (;;) {
        m_jobsChanged.wait(lock, [this] { return m_decodersQuit || !m_queue.empty(); });
        if (m_decodersQuit)
            return;
        const int k = m_queue.front();
        m_queue.pop_front();
        Job& job = m_jobs.at(k); // stays: the worker drops no job a decoder holds
        job.state = Job::State::Running;
        ++m_running;
        // The pass's input stays as it is while a job of it runs: the pass ends only after every one.
        const CString path = BrJoinPath(m_folder, m_names[k]);
        const CString cache = m_cache;
        const std::shared_ptr<const CThumbMaker> maker = m_maker;
        lock.unlock();
        ThumbCell cell;
        ThumbRecordToKeep keep;
        // A picture that cannot be read keeps its placeholder.
        const BOOL made = maker->LoadOrDecodeCell(path, cache, cell, keep);
        lock.lock();
        job.made = made;
        job.cell = std::move(cell);
        job.keep = std::move(keep);
        job.state = Job::State::Done;
        --m_running;
        m_jobsChanged.notify_all();
    }
}

void CThumbWorker::GenerateThumbnails()
{
    const int n = static_cast<int>(m_names.size());
    int generation;
    {
        std::lock_guard<std::mutex> lock(m_cellsMutex);
        generation = m_cellsGeneration;
    }
    if (n > 0 && m_maker) {
        const CString cache = m_maker->GetThumbCacheFolder(m_folder);
        {
            std::lock_guard<std::mutex> lock(m_jobsMutex);
            m_cache = cache;
        }
        std::set<int> left;
        for (int i = 0; i < n; ++i)
            if (!m_names[i].IsEmpty())
                left.insert(left.end(), i);
        const std::size_t ahead = static_cast<std::size_t>(m_decoderCount) * thumb_worker_impl::kAheadPerDecoder;
        std::vector<int> wanted;
        std::vector<ThumbRecordToKeep> dropped;
        while (!left.empty() && !m_abort) {
            // The first item in view is taken again for every item, so the items the user
            // scrolls to are made next; the rest follow in index order, wrapping to item 0.
            const int first = m_firstVisible.load(std::memory_order_relaxed);
            const auto from = left.lower_bound(first < 0 || first >= n ? 0 : first);
            wanted.clear();
            for (auto it = from; it != left.end() && wanted.size() < ahead; ++it)
                wanted.push_back(*it);
            for (auto it = left.begin(); it != from && wanted.size() < ahead; ++it)
                wanted.push_back(*it);
            const int k = wanted.front();
            Job job;
            {
                std::unique_lock<std::mutex> lock(m_jobsMutex);
                // Decoded items no longer wanted (the user scrolled) go; their records are kept.
                for (auto it = m_jobs.begin(); it != m_jobs.end();) {
                    const bool unwanted = std::find(wanted.begin(), wanted.end(), it->first) == wanted.end();
                    if (!unwanted || it->second.state == Job::State::Running) {
                        ++it;
                        continue;
                    }
                    if (it->second.made)
                        dropped.push_back(std::move(it->second.keep));
                    it = m_jobs.erase(it);
                }
                // The decoders start the wanted items in the worker's order.
                m_queue.clear();
                for (int w : wanted)
                    if (m_jobs[w].state == Job::State::Queued)
                        m_queue.push_back(w);
                m_jobsChanged.notify_all();
                // The item waited for is being decoded or is the next one to be.
                m_jobsChanged.wait(lock, [&] { return m_jobs.at(k).state == Job::State::Done; });
                auto done = m_jobs.find(k);
                job = std::move(done->second);
                m_jobs.erase(done);
            }
            left.erase(k);
            for (const ThumbRecordToKeep& keep : dropped)
                CThumbMaker::KeepRecord(keep);
            dropped.clear();
            if (!job.made)
                continue;
            CThumbMaker::KeepRecord(job.keep);
            Placed placed{k, std::move(job.cell)};
            bool wasEmpty = false;
            {
                std::lock_guard<std::mutex> lock(m_cellsMutex);
                if (generation != m_cellsGeneration)
                    break; // stopped meanwhile
                wasEmpty = m_cells.empty();
                m_cells.push_back(std::move(placed));
            }
            if (wasEmpty && m_notify)
                m_notify();
        }
        // Nothing more is started; the pass ends once no decoder holds a job of it.
        std::unique_lock<std::mutex> lock(m_jobsMutex);
        m_queue.clear();
        m_jobsChanged.wait(lock, [this] { return m_running == 0; });
        m_jobs.clear();
    }
    SetEvent(m_done);
}
