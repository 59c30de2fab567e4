#include "browser/ThumbWorker.h"

#include <set>

#include "browser/FileItem.h"
#include "platform/base/Thread.h"

namespace thumb_worker_impl {

constexpr LONG kMaxRequests = 5;

} // namespace thumb_worker_impl

CThumbWorker::CThumbWorker(std::function<void()> notify) : m_notify(std::move(notify)) {}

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
    if (m_done && m_request)
        m_thread = CreateThread(nullptr, 0, &CThumbWorker::ThumbWorkerProc, this, 0, &m_threadId);
    if (!m_thread) {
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
        std::set<int> left;
        for (int i = 0; i < n; ++i)
            if (!m_names[i].IsEmpty())
                left.insert(left.end(), i);
        while (!left.empty() && !m_abort) {
            // The first item in view is taken again for every item, so the items the user
            // scrolls to are made next; the rest follow in index order, wrapping to item 0.
            const int first = m_firstVisible.load(std::memory_order_relaxed);
            auto it = left.lower_bound(first < 0 || first >= n ? 0 : first);
            if (it == left.end())
                it = left.begin();
            const int k = *it;
            left.erase(it);
            Placed placed{k, {}};
            // A picture that cannot be read keeps its placeholder.
            if (!m_maker->LoadOrMakeCell(BrJoinPath(m_folder, m_names[k]), cache, placed.cell))
                continue;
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
    }
    SetEvent(m_done);
}
