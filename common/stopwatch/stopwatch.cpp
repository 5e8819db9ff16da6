/*
 * Measures elapsed time as the difference of two counter readings divided by the counter's rate.
 * The constructor settles once whether the counter is usable, and Start and GetElapsedSeconds test
 * that result before they read it.
 */
#include "common/stopwatch/stopwatch.h"

#include <ctime>

namespace stopwatch {

namespace {

bool MonotonicFrequency(int64_t* countsPerSecond) {
    *countsPerSecond = 1000000000;
    return true;
}

bool MonotonicCount(int64_t* count) {
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return false;
    *count = static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    return true;
}

}  // namespace

CStopwatch::CStopwatch() : CStopwatch(MonotonicFrequency, MonotonicCount) {}

CStopwatch::CStopwatch(FrequencyFn frequency, CounterFn counter) : m_counter(counter) {
    // The pointers are tested before frequency is called, and a rate of 0 or less is refused
    // because it later serves as the divisor.
    m_hasCounter = frequency && counter && frequency(&m_frequency) && m_frequency > 0;
}

CStopwatch::~CStopwatch() = default;

int CStopwatch::Start() {
    if (!m_hasCounter) return 0;
    return m_counter(&m_start) ? 1 : 0;
}

double CStopwatch::GetElapsedSeconds() const {
    if (!m_hasCounter) return 0.0;
    int64_t now = 0;
    if (!m_counter(&now)) return 0.0;
    return static_cast<double>(now - m_start) / static_cast<double>(m_frequency);
}

}  // namespace stopwatch
