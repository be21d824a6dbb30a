// How many threads the heavier pixel operations may use, and a helper that splits a
// range of work items over them. Results never depend on the thread count.
#pragma once

#include <cstdint>
#include <functional>

namespace kit {

// The number of threads the operations use: the value set last, or the machine's
// core count (at most 8) when none was set or 0 was set.
unsigned opsThreadCount();
void setOpsThreadCount(unsigned count);

// Runs body(begin, end) over consecutive slices of [0, count) on up to
// opsThreadCount() threads; the calling thread takes part. With one thread, or
// when cost (a rough count of inner-loop steps) is small, everything runs on the
// calling thread. Returns false when a slice threw (out of memory, say); the other
// slices still ran.
bool parallelForRanges(int64_t count, int64_t cost,
                       const std::function<void(int64_t begin, int64_t end)>& body);

// As parallelForRanges for a few items of very unequal cost (the entries of an icon,
// the files of an icon set, largest first): body(i) for each item, handed out one at a
// time in order, so that no thread gets a run of the costly ones.
bool parallelForEach(int64_t count, int64_t cost, const std::function<void(int64_t item)>& body);

}  // namespace kit
