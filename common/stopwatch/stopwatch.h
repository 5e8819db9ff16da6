#pragma once
// High-resolution elapsed-time counter for pacing.
#include <cstdint>

namespace stopwatch {

class CStopwatch {
public:
    // Where the counts come from; both return false when the machine has no
    // high-resolution counter.
    using FrequencyFn = bool (*)(int64_t* countsPerSecond);
    using CounterFn = bool (*)(int64_t* count);

    CStopwatch();  // the monotonic clock
    CStopwatch(FrequencyFn frequency, CounterFn counter);
    virtual ~CStopwatch();

    // Records the current count as the start; the counter call's result, or
    // 0 without a counter.
    int Start();

    // Seconds since Start; 0.0 without a counter.
    double GetElapsedSeconds() const;

private:
    CounterFn m_counter;
    bool m_hasCounter;
    int64_t m_frequency = 0;
    int64_t m_start = 0;
};

}  // namespace stopwatch
