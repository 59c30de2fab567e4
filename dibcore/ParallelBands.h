// Work cut into bands of a range, run on the effects' worker threads (DibSetEffectThreads).
#pragma once

#include <functional>

// Runs work(first, last) over bands of 0..count-1, each of at least grain items, on those threads
// and the caller's; returns once every band has run, rethrowing what a band threw.
void DibParallelBands(int count, int grain, const std::function<void(int, int)>& work);
