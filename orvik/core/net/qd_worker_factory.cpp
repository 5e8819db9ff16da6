#include "orvik/core/net/qd_worker_port.h"

namespace orvik {

// Every request is taken and nothing is learnt from the recorder yet.
std::unique_ptr<CQDWorkerBase> MakeQdWorker(CServerControlQD&) { return std::make_unique<CQDWorkerBase>(); }

}  // namespace orvik
