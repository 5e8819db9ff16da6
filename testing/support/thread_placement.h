#pragma once
// Where the scheduler puts the two threads of a hand-off (on one core, or
// on two near or far apart) decides much of its time, and it moves them
// between runs and under other work. Benchmarks that compare a hand-off of
// ours with a bare one run both sides' threads on the same two CPUs, so
// that the ratio measures the hand-off and not where the threads sat.
#include <sched.h>

namespace testutil {

inline void PinCallingThreadTo(int cpu) {
    if (cpu < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
}

struct TwoCpus {
    int first = -1, second = -1;  // -1 each when the thread may use one CPU only
};

// The CPU the calling thread runs on and the next one it may use.
inline TwoCpus PickTwoCpus() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return {};
    TwoCpus p;
    p.first = sched_getcpu();
    if (p.first < 0) return {};
    for (int i = 1; i < CPU_SETSIZE && p.second < 0; ++i) {
        const int cpu = (p.first + i) % CPU_SETSIZE;
        if (CPU_ISSET(cpu, &allowed)) p.second = cpu;
    }
    if (p.second < 0) return {};
    return p;
}

// Puts the calling thread back on every CPU it could use when made.
class KeepAffinity {
public:
    KeepAffinity() { m_ok = sched_getaffinity(0, sizeof m_set, &m_set) == 0; }
    ~KeepAffinity() {
        if (m_ok) sched_setaffinity(0, sizeof m_set, &m_set);
    }
    KeepAffinity(const KeepAffinity&) = delete;
    KeepAffinity& operator=(const KeepAffinity&) = delete;

private:
    cpu_set_t m_set;
    bool m_ok = false;
};

}  // namespace testutil
