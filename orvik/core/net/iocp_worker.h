#pragma once
// A receive thread of the TK client: takes every completed read of the
// client's connections off the completion queue, reassembles each message
// by the receive block's counters (the 4-byte length word, then the code,
// the flag and the body), deciphers flagged bodies with its own cipher,
// finds the site of the connection, hands the message to the handler of its
// code and arms the next length word. A lost link, a read that cannot be
// armed, or a length word below 4 or above 0x400021 disconnects the site
// with reason 3; nothing further is read on that connection.
//
// Each worker places its messages in its own ring area of 0x400021 bytes,
// allocated once when its loop starts: no allocation per message.
#include <cstdint>
#include <memory>

#include "common/blowfish/blowfish_cipher.h"
#include "platform/win/worker_thread.h"

struct IO_BLOCK;

namespace orvik {

class CServerControlTK;

class CIOCPWorker : public win::CWorkerThread {
public:
    static constexpr uint32_t kAreaSize = 0x400021;

    CIOCPWorker() = default;
    // The owner and the number are set before the thread is resumed.
    void SetOwner(CServerControlTK* owner) { m_pOwner = owner; }
    void SetIndex(uint32_t index) { m_nIndex = index; }
    uint32_t GetIndex() const { return m_nIndex; }

    // Keys the worker's own cipher with the protocol pair.
    win::BOOL InitInstance() override;
    // The receive loop; ends when the owner stops.
    int Run() override;

    // The factory StartNetwork uses.
    static std::unique_ptr<win::CWorkerThread> Make(CServerControlTK& owner, int index);

private:
    // Where the next s bytes go: behind the last block, or at the start of
    // the area when they would not fit.
    char* Place(uint32_t size);
    // Arms the body read of a complete length word; false when the
    // connection was given up.
    bool StartBody(win::UINT connection, IO_BLOCK* block, uint32_t length);
    void HandleMessage(win::UINT connection, char* message, uint32_t length);
    void Arm(win::UINT connection, int result);

    common::CBlowfishCipher m_cipher;
    CServerControlTK* m_pOwner = nullptr;
    uint32_t m_nIndex = 0;
    std::unique_ptr<char[]> m_area;
    uint32_t m_nWriteOffset = 0;
};

}  // namespace orvik
