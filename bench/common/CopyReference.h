// The yardstick of the cut-out pane's benchmarks: a plain copy of the synthetic photograph, timed
// in the same run before the others, and each benchmark's mean reported beside it as a ratio.
// Shared machines vary; the ratios vary less than the times.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <initializer_list>
#include <map>
#include <memory>

#include "bench/common/SyntheticPhoto.h"

namespace benchref {

inline std::map<int, double>& CopySeconds()
{
    static std::map<int, double> seconds;
    return seconds;
}

inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The manual times of a benchmark's iterations, and their mean in milliseconds and as a ratio to
// the copy of a picture of the same size ("x_copy").
class MeanTime {
public:
    void Add(benchmark::State& state, double seconds)
    {
        state.SetIterationTime(seconds);
        m_total += seconds;
        ++m_count;
    }
    double Mean() const { return m_count ? m_total / m_count : 0; }
    void Report(benchmark::State& state, int megapixels) const
    {
        if (m_count == 0)
            return;
        state.counters["ms"] = Mean() * 1000;
        const auto copy = CopySeconds().find(megapixels);
        if (copy != CopySeconds().end() && copy->second > 0)
            state.counters["x_copy"] = Mean() / copy->second;
    }

private:
    double m_total = 0;
    int m_count = 0;
};

// The copy of the photograph of state.range(0) megapixels.
inline void PictureCopy(benchmark::State& state)
{
    const int mp = static_cast<int>(state.range(0));
    const std::unique_ptr<CDib> photo = benchphoto::MakePhoto(mp);
    MeanTime time;
    for (auto _ : state) {
        CDib copy;
        const auto start = std::chrono::steady_clock::now();
        copy.CopyDib(photo.get());
        benchmark::DoNotOptimize(copy.m_pBits);
        time.Add(state, SecondsSince(start));
    }
    CopySeconds()[mp] = time.Mean();
}

// Registers the copy at each size, to be called before the benchmarks that are held to it are
// registered (they run in that order).
inline benchmark::internal::Benchmark* RegisterPictureCopy(std::initializer_list<int> megapixels)
{
    auto* copy = benchmark::RegisterBenchmark("BM_PictureCopy", PictureCopy);
    for (const int mp : megapixels)
        copy->Arg(mp);
    return copy->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
}

} // namespace benchref
