// Colour and tone effects, colour and picture masks, and the effects' worker threads.
#include "dibcore/EffectsInternal.h"
#include "dibcore/ParallelBands.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <pthread.h>

namespace dibcore_fx {

namespace {
std::atomic<int> g_effectThreads{0};
// Bands smaller than this are not worth a thread.
constexpr int kRowsPerThreadMin = 16;
constexpr int kMaxThreads = 64;
} // namespace

namespace {

// One call's rows cut into bands. Whoever takes a band (the caller or a worker) runs it; the
// caller takes bands too, so a call finishes even when every worker is busy or none exists
// (in a forked child, say), and calls from inside a band cannot wait on each other.
struct RowJob {
    const std::function<void(int, int)>* work = nullptr;
    int count = 0;
    int bands = 0;
    std::atomic<int> next{0};
    int finished = 0; // under lock
    std::exception_ptr failure;
    std::mutex lock;
    std::condition_variable allDone;

    // Runs bands until none is left.
    void RunBands()
    {
        for (int b = next.fetch_add(1); b < bands; b = next.fetch_add(1)) {
            const int first = static_cast<int>(static_cast<long long>(count) * b / bands);
            const int last = static_cast<int>(static_cast<long long>(count) * (b + 1) / bands);
            std::exception_ptr failed;
            try {
                (*work)(first, last);
            } catch (...) {
                failed = std::current_exception();
            }
            const std::lock_guard<std::mutex> hold(lock);
            if (failed && !failure)
                failure = failed;
            if (++finished == bands)
                allDone.notify_all();
        }
    }
};

// Workers kept for the life of the process: starting threads for every call cost more than
// the work of the many small pictures a page repaint scales.
class RowPool {
public:
    void Run(const std::shared_ptr<RowJob>& job, int helpers)
    {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            Grow(helpers);
            m_jobs.push_back(job);
        }
        m_wake.notify_all();
        job->RunBands();
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            const auto it = std::find(m_jobs.begin(), m_jobs.end(), job);
            if (it != m_jobs.end())
                m_jobs.erase(it);
        }
        std::unique_lock<std::mutex> wait(job->lock);
        job->allDone.wait(wait, [&] { return job->finished == job->bands; });
    }

private:
    // Called under m_lock. A thread that cannot be started leaves its bands to the others.
    void Grow(int helpers)
    {
        while (static_cast<int>(m_workers) < helpers) {
            try {
                std::thread(&RowPool::Work, this).detach();
            } catch (const std::system_error&) {
                return;
            }
            ++m_workers;
        }
    }

    void Work()
    {
        for (;;) {
            std::shared_ptr<RowJob> job;
            {
                std::unique_lock<std::mutex> wait(m_lock);
                m_wake.wait(wait, [&] { return !m_jobs.empty(); });
                job = m_jobs.front();
                if (job->next.load() >= job->bands - 1)
                    m_jobs.pop_front(); // the last band at most: nothing for the others
            }
            job->RunBands();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<RowJob>> m_jobs;
    std::size_t m_workers = 0;
};

// Never destroyed: its workers may still wait on it while the process ends. A forked child has
// none of the workers and may have copied the lock held: it starts a pool of its own.
RowPool* g_pool = nullptr;
std::mutex g_poolLock;

RowPool& Pool()
{
    static const bool watched = [] {
        pthread_atfork([] { g_poolLock.lock(); }, [] { g_poolLock.unlock(); },
                       [] {
                           g_pool = nullptr;
                           g_poolLock.unlock();
                       });
        return true;
    }();
    (void)watched;
    const std::lock_guard<std::mutex> hold(g_poolLock);
    if (g_pool == nullptr)
        g_pool = new RowPool;
    return *g_pool;
}

} // namespace

// Bands of at least grain items, up to bandsPerThread for each thread, so that a thread held up
// elsewhere leaves its share to the others.
void RunBands(int count, int grain, int bandsPerThread, const std::function<void(int, int)>& work)
{
    if (count <= 0)
        return;
    const int most = count / std::max(grain, 1);
    int threads = DibGetEffectThreads();
    threads = std::clamp(std::min(threads, most), 1, kMaxThreads);
    if (threads == 1) {
        work(0, count);
        return;
    }
    auto job = std::make_shared<RowJob>();
    job->work = &work;
    job->count = count;
    job->bands = std::max(threads, std::min(most, threads * bandsPerThread));
    Pool().Run(job, threads - 1);
    // A band that failed (no memory) is reported once every band has ended.
    if (job->failure)
        std::rethrow_exception(job->failure);
}

void ParallelRows(int count, const std::function<void(int, int)>& work)
{
    RunBands(count, kRowsPerThreadMin, 1, work);
}

void ApplyTables(CDib& pic, const BYTE* blue, const BYTE* green, const BYTE* red)
{
    const RowView v(pic, 3);
    ParallelRows(v.h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            BYTE* p = v.Row(y);
            for (int x = 0; x < v.w; ++x, p += 3) {
                p[0] = blue[p[0]];
                p[1] = green[p[1]];
                p[2] = red[p[2]];
            }
        }
    });
}

namespace {

BYTE ClampByte(double v)
{
    return static_cast<BYTE>(std::clamp(std::lround(v), 0L, 255L));
}

using Table = std::array<BYTE, 256>;

// Operations of the colour and picture masks; a the picture's level, c the mask's.
constexpr int kOpAdd = 0;
constexpr int kOpSubtract = 1;
constexpr int kOpMultiply = 2;
constexpr int kOpDifference = 3;
constexpr int kOpLight = 4;
constexpr int kOpDark = 5;

int Combine(int op, int a, int c)
{
    switch (op) {
    case kOpAdd:
        return std::min(255, a + c);
    case kOpSubtract:
        return std::max(0, a - c);
    case kOpMultiply:
        return (a * c + 127) / 255;
    case kOpDifference:
        return a > c ? a - c : c - a;
    case kOpLight:
        return std::max(a, c);
    default:
        return std::min(a, c);
    }
}

// Subtract, multiply and difference are shown at full strength: the share kept does not apply.
bool KeepsShare(int op)
{
    return op == kOpAdd || op == kOpLight || op == kOpDark;
}

int MaskLevel(int op, int keep, int a, int c)
{
    const int m = Combine(op, a, c);
    if (!KeepsShare(op))
        return m;
    return (a * keep + m * (100 - keep) + 50) / 100;
}

bool OpAndShareValid(int op, int keep)
{
    return op >= kOpAdd && op <= kOpDark && keep >= 0 && keep <= 100;
}

// The tones of the lens effect: a colour filter (gains per channel) or a toning of the luminance
// from a shadow colour to a light colour, with a share of the original colour left in.
struct Tone {
    bool toning;
    double gain[3];    // blue, green, red (filters)
    double dark[3];    // blue, green, red at luminance 0 (tonings)
    double light[3];   // at luminance 255
    double colourKept; // share of the original colour in a toning
};

constexpr Tone kTones[6] = {
    {false, {0.74, 0.95, 1.14}, {}, {}, 0},          // Warm
    {true, {}, {18, 32, 52}, {196, 226, 250}, 0.35}, // Tan
    {true, {}, {40, 22, 16}, {250, 236, 214}, 0.0},  // Moon
    {true, {}, {48, 66, 84}, {176, 222, 240}, 0.2},  // Antique
    {true, {}, {12, 28, 50}, {198, 232, 255}, 0.0},  // Sepia
    {false, {1.28, 1.02, 0.76}, {}, {}, 0},          // Cool
};

constexpr int kLensDefaultMode = 1;
constexpr int kLensDefaultStrength = 50;

} // namespace

} // namespace dibcore_fx

void DibSetEffectThreads(int nThreads)
{
    dibcore_fx::g_effectThreads = std::max(0, nThreads);
}

void DibParallelBands(int count, int grain, const std::function<void(int, int)>& work)
{
    constexpr int kBandsPerThread = 4;
    dibcore_fx::RunBands(count, grain, kBandsPerThread, work);
}

int DibGetEffectThreads()
{
    const int n = dibcore_fx::g_effectThreads;
    if (n > 0)
        return n;
    // Asked once: the count is read from a system file, and rows are split on every effect and blend.
    static const unsigned hw = std::thread::hardware_concurrency();
    return hw == 0 ? 1 : static_cast<int>(std::min<unsigned>(hw, 16));
}

BOOL CDib::ColorBalana(int nRed, int nGreen, int nBlue)
{
    return dibcore_fx::Guarded([&]() -> BOOL {
        constexpr int kShiftMax = 200;
        if (dibcore_fx::Channels(*this, false) != 3)
            return FALSE;
        for (int v : {nRed, nGreen, nBlue})
            if (v < -kShiftMax || v > kShiftMax)
                return FALSE;
        dibcore_fx::Table t[3];
        const int shift[3] = {nBlue, nGreen, nRed};
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                t[c][i] = static_cast<BYTE>(std::clamp(i + shift[c], 0, 255));
        dibcore_fx::ApplyTables(*this, t[0].data(), t[1].data(), t[2].data());
        return TRUE;
    });
}

BOOL CDib::Brightness(int nValue)
{
    return dibcore_fx::Guarded([&]() -> BOOL {
        constexpr int kValueMax = 150;
        // At the ends of the range three quarters of the way to white or black.
        constexpr double kFullShare = 200.0;
        if (dibcore_fx::Channels(*this, false) != 3 || nValue < -kValueMax || nValue > kValueMax)
            return FALSE;
        dibcore_fx::Table t;
        const double share = nValue / kFullShare;
        for (int i = 0; i < 256; ++i)
            t[i] = share >= 0 ? dibcore_fx::ClampByte(i + (255 - i) * share)
                              : dibcore_fx::ClampByte(i * (1 + share));
        dibcore_fx::ApplyTables(*this, t.data(), t.data(), t.data());
        return TRUE;
    });
}

BOOL CDib::Contrast(double factor, double, double, COLORREF centre)
{
    return dibcore_fx::Guarded([&]() -> BOOL {
        constexpr double kFactorMin = 0.02;
        constexpr double kFactorMax = 3.0;
        if (dibcore_fx::Channels(*this, false) != 3 || !(factor >= kFactorMin && factor <= kFactorMax))
            return FALSE;
        dibcore_fx::Table t[3];
        const int mid[3] = {GetBValue(centre), GetGValue(centre), GetRValue(centre)};
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                t[c][i] = dibcore_fx::ClampByte(mid[c] + (i - mid[c]) * factor);
        dibcore_fx::ApplyTables(*this, t[0].data(), t[1].data(), t[2].data());
        return TRUE;
    });
}

BOOL CDib::Gramma(int nGamma, int, int)
{
    return dibcore_fx::Guarded([&]() -> BOOL {
        constexpr int kGammaMax = 100;
        if (dibcore_fx::Channels(*this, false) != 3 || nGamma < 0 || nGamma > kGammaMax)
            return FALSE;
        const double exponent = std::pow(10.0, nGamma / 50.0 - 1.0);
        dibcore_fx::Table t;
        for (int i = 0; i < 256; ++i)
            t[i] = dibcore_fx::ClampByte(255.0 * std::pow(i / 255.0, 1.0 / exponent));
        dibcore_fx::ApplyTables(*this, t.data(), t.data(), t.data());
        return TRUE;
    });
}

BOOL CDib::ColorMask(COLORREF colour, int nKeep, int nOperation)
{
    return dibcore_fx::Guarded([&]() -> BOOL {
        if (dibcore_fx::Channels(*this, false) != 3 || !dibcore_fx::OpAndShareValid(nOperation, nKeep))
            return FALSE;
        dibcore_fx::Table t[3];
        const int mask[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                t[c][i] = static_cast<BYTE>(dibcore_fx::MaskLevel(nOperation, nKeep, i, mask[c]));
        dibcore_fx::ApplyTables(*this, t[0].data(), t[1].data(), t[2].data());
        return TRUE;
    });
}

BOOL CDib::LensEffect(int nTone, int nMode, int nStrength)
{
    return dibcore_fx::Guarded([&]() -> BOOL {
        constexpr int kStrengthMax = 100;
        if (nMode == 0 && nStrength == 0) {
            nMode = dibcore_fx::kLensDefaultMode;
            nStrength = dibcore_fx::kLensDefaultStrength;
        }
        if (dibcore_fx::Channels(*this, false) != 3 || nTone < 1 || nTone > 6 ||
            nMode != dibcore_fx::kLensDefaultMode || nStrength < 0 || nStrength > kStrengthMax)
            return FALSE;
        const dibcore_fx::Tone& tone = dibcore_fx::kTones[nTone - 1];
        // Half strength already gives most of the tone; full strength all of it.
        const double share = std::min(1.0, nStrength / 60.0);
        const int w256 = static_cast<int>(std::lround(share * 256));
        if (!tone.toning) {
            dibcore_fx::Table t[3];
            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < 256; ++i)
                    t[c][i] = static_cast<BYTE>(
                        (i * (256 - w256) + dibcore_fx::ClampByte(i * tone.gain[c]) * w256 + 128) >> 8);
            dibcore_fx::ApplyTables(*this, t[0].data(), t[1].data(), t[2].data());
            return TRUE;
        }
        // Toning: the luminance mapped through the tone's ramp, with some original colour left in.
        dibcore_fx::Table ramp[3];
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                ramp[c][i] = dibcore_fx::ClampByte(tone.dark[c] + (tone.light[c] - tone.dark[c]) * i / 255.0);
        const int kept256 = static_cast<int>(std::lround(tone.colourKept * 256));
        // What each channel value becomes at each luminance, worked out once for all pixels.
        std::vector<BYTE> toned(3 * 256 * 256);
        for (int c = 0; c < 3; ++c)
            for (int lum = 0; lum < 256; ++lum)
                for (int i = 0; i < 256; ++i) {
                    const int mixed = (ramp[c][lum] * (256 - kept256) + (i + ramp[c][lum] - lum) * kept256) >> 8;
                    const int t = std::clamp(mixed, 0, 255);
                    toned[(static_cast<std::size_t>(c) * 256 + lum) * 256 + i] =
                        static_cast<BYTE>((i * (256 - w256) + t * w256 + 128) >> 8);
                }
        const dibcore_fx::RowView v(*this, 3);
        dibcore_fx::ParallelRows(v.h, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                BYTE* p = v.Row(y);
                for (int x = 0; x < v.w; ++x, p += 3) {
                    const std::size_t lum = dibcore_internal::Grey(p[2], p[1], p[0]);
                    for (int c = 0; c < 3; ++c)
                        p[c] = toned[(static_cast<std::size_t>(c) * 256 + lum) * 256 + p[c]];
                }
            }
        });
        return TRUE;
    });
}

BOOL CDib::Mask(const CDib* pMask, int nOperation, int nKeep, POINT point, RECT rect)
{
    return dibcore_fx::Guarded([&]() -> BOOL {
        constexpr COLORREF kClear = RGB(255, 0, 255);
        if (dibcore_fx::Channels(*this, false) != 3 || pMask == nullptr || !pMask->IsValid() ||
            !dibcore_fx::OpAndShareValid(nOperation, nKeep))
            return FALSE;
        CDib mask;
        const CDib* m = pMask;
        if (pMask->GetBitCount() != 24) {
            if (!mask.CopyDib(pMask) || !mask.ConvertTo24Bit())
                return FALSE;
            m = &mask;
        }
        // The part of the mask used, clipped to the mask and then to this picture.
        const int mw = m->GetImgWidth();
        const int mh = m->GetImgHeight();
        const long long left = std::max<long long>(rect.left, 0);
        const long long top = std::max<long long>(rect.top, 0);
        const long long right = std::min<long long>(rect.right, mw);
        const long long bottom = std::min<long long>(rect.bottom, mh);
        const int w = GetImgWidth();
        const int h = GetImgHeight();
        // Picture position of mask pixel (mx, my): point + (mx, my) - rect's corner.
        const long long dx = static_cast<long long>(point.x) - rect.left;
        const long long dy = static_cast<long long>(point.y) - rect.top;
        const long long x0 = std::max(left + dx, 0LL);
        const long long x1 = std::min(right + dx, static_cast<long long>(w));
        const long long y0 = std::max(top + dy, 0LL);
        const long long y1 = std::min(bottom + dy, static_cast<long long>(h));
        if (x0 >= x1 || y0 >= y1)
            return TRUE;
        const dibcore_fx::RowView v(*this, 3);
        const dibcore_fx::RowView mv(*m, 3);
        dibcore_fx::ParallelRows(static_cast<int>(y1 - y0), [&](int r0, int r1) {
            for (int r = r0; r < r1; ++r) {
                const int y = static_cast<int>(y0 + r);
                BYTE* p = v.Row(y);
                const BYTE* q = mv.Row(static_cast<int>(y - dy));
                for (long long x = x0; x < x1; ++x) {
                    BYTE* d = p + 3 * x;
                    const BYTE* s = q + 3 * (x - dx);
                    if (RGB(s[2], s[1], s[0]) == kClear)
                        continue;
                    for (int c = 0; c < 3; ++c)
                        d[c] = static_cast<BYTE>(dibcore_fx::MaskLevel(nOperation, nKeep, d[c], s[c]));
                }
            }
        });
        return TRUE;
    });
}
