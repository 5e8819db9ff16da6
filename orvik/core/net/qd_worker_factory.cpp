/*
 * Binds the worker factory's name to the concrete CQDWorker class.
 */
#include "orvik/core/net/qd_worker.h"

namespace orvik {

std::unique_ptr<CQDWorkerBase> MakeQdWorker(CServerControlQD& owner) { return std::make_unique<CQDWorker>(owner); }

}  // namespace orvik
