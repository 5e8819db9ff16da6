#pragma once
// Programs that serve until SIGINT or SIGTERM take the signal on the main
// thread with sigwait, never in a handler: the signals are blocked before any
// thread is made, so that every later thread inherits the block.
#include <signal.h>

namespace zr {

// Blocks SIGINT and SIGTERM in the calling thread; the set for WaitForStopSignal.
sigset_t BlockStopSignals();
// Waits for one of them; the signal's number.
int WaitForStopSignal(const sigset_t& set);

}  // namespace zr
