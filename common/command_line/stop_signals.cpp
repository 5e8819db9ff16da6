/*
 * Blocks the two stop signals in the calling thread and returns the set that sigwait later takes
 * them from.
 */
#include "common/command_line/stop_signals.h"

#include <pthread.h>

namespace zr {

sigset_t BlockStopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return set;
}

int WaitForStopSignal(const sigset_t& set) {
    int sig = 0;
    sigwait(&set, &sig);
    return sig;
}

}  // namespace zr
