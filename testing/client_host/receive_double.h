#pragma once
// A receive thread for tests of the TK client until the real receive
// workers stand in its place: it reads whole messages off the client's
// connections and plays the receive side's part of the waits. "110" and
// "113" set the site's login stage to 3, "911" to 2; "340", "933" and a
// recorded frame "201" clear the playback wait and "821" extends it. A
// failed connection is closed (so that the waits see it gone). It records
// the codes it read.
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/worker_thread.h"

namespace orvik {
class CServerControlTK;
}

namespace clienthost {

class CReceiveDouble : public win::CWorkerThread {
public:
    explicit CReceiveDouble(orvik::CServerControlTK& owner) : m_owner(owner) {}
    int Run() override;

    std::vector<std::string> Codes();

private:
    void OnMessage(win::UINT connection, const char* data, uint32_t length);

    orvik::CServerControlTK& m_owner;
    std::mutex m_mutex;
    std::vector<std::string> m_codes;
};

}  // namespace clienthost
