/*
 * Turns completed reads into whole messages and dispatches them by code. The progress of a message
 * is kept in its IO_BLOCK, not in the worker, so its pieces may be picked up by different workers.
 * StartBody takes a block from length word to body, HandleMessage deciphers and dispatches the
 * result, and only then does Run arm the next length word.
 */
#include "orvik/core/net/iocp_worker.h"

#include <cstring>
#include <mutex>

#include "libs/tamsin/tamsin.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/site_info.h"
#include "platform/win/byte_order.h"

namespace orvik {

namespace {

constexpr uint32_t kLengthWordSize = 4;
constexpr uint32_t kCodeAndFlag = 4;  // the least a length word may say

}  // namespace

std::unique_ptr<win::CWorkerThread> CIOCPWorker::Make(CServerControlTK& owner, int index) {
    auto worker = std::make_unique<CIOCPWorker>();
    worker->SetOwner(&owner);
    worker->SetIndex(static_cast<uint32_t>(index));
    return worker;
}

win::BOOL CIOCPWorker::InitInstance() {
    m_cipher.SetProtocolKey();
    return TRUE;
}

// The size must not exceed kAreaSize, as going back to 0 is not followed by a second check. With
// the offset at 0x400000, a block of 0x40 bytes would end at 0x400040, past 0x400021, so it goes
// to the start and the offset becomes 0x40.
char* CIOCPWorker::Place(uint32_t size) {
    if (static_cast<uint64_t>(m_nWriteOffset) + size > kAreaSize) m_nWriteOffset = 0;
    char* position = m_area.get() + m_nWriteOffset;
    m_nWriteOffset += size;
    return position;
}

void CIOCPWorker::Arm(win::UINT connection, int result) {
    if (result != 0) m_pOwner->DisconnectLostLink(connection);
}

bool CIOCPWorker::StartBody(win::UINT connection, IO_BLOCK* block, uint32_t length) {
    // A length below the code and flag would leave a negative body; one
    // above the area cannot be placed. Either breaks the stream.
    if (length < kCodeAndFlag || length > kAreaSize) {
        m_pOwner->DisconnectLostLink(connection);
        return false;
    }
    // The counters are set before the read is armed, because another worker may take its
    // completion at once. Clearing posted marks the block as a body rather than a length word.
    block->posted = 0;
    block->received = 0;
    block->expected = length;
    char* position = Place(length);
    Arm(connection, m_pOwner->GetTamsin().WSAReceiveData(connection, position, static_cast<int>(length)));
    return true;
}

int CIOCPWorker::Run() {
    m_area.reset(new char[kAreaSize]);
    m_nWriteOffset = 0;
    CTamsin& tamsin = m_pOwner->GetTamsin();
    while (!m_pOwner->IsStopping()) {
        win::UINT_PTR key = 0;
        win::DWORD bytes = 0;
        tamsin::OVERLAPPED* overlapped = nullptr;
        const int failed = tamsin.GetCompletionStatus(&key, &bytes, &overlapped);
        if (m_pOwner->IsStopping()) break;  // nothing is handled once the network stops
        // Zero bytes mean the peer closed the connection. The test comes before the one on op, so
        // a failed send drops the link too. The empty lock scope waits for a holder of the receive
        // lock, such as OnAudioBlock, to finish.
        if (failed != 0 || bytes == 0) {
            { std::lock_guard<std::mutex> g(m_pOwner->GetReceiveLock()); }
            if (key == 0) continue;  // the wake-up packet
            m_pOwner->DisconnectLostLink(reinterpret_cast<CONNECTION_CONTEXT*>(key)->socket);
            continue;
        }
        if (key == 0 || !overlapped) continue;
        const win::UINT connection = reinterpret_cast<CONNECTION_CONTEXT*>(key)->socket;
        auto* block = reinterpret_cast<IO_BLOCK*>(overlapped);
        if (block->op != IO_OP_RECEIVE) continue;  // a send completed

        if (block->expected == 0) {
            if (bytes < kLengthWordSize) {  // the length word comes in pieces
                char* position = Place(kLengthWordSize);
                std::memcpy(position, block->data, bytes);
                block->expected = kLengthWordSize;
                block->received = bytes;
                Arm(connection, tamsin.WSAReceiveData(connection, position, static_cast<int>(kLengthWordSize - bytes)));
                continue;
            }
            // The bytes 0A 00 00 00 give 10: four for code and flag, six of body. If 7 of them
            // arrive first, the next read asks for 3.
            StartBody(connection, block, win::LoadLE32(block->data));
            continue;
        }
        block->received += bytes;
        if (block->received < block->expected) {
            Arm(connection, tamsin.WSAReceiveData(connection, block->userBuffer,
                                                  static_cast<int>(block->expected - block->received)));
            continue;
        }
        // A length word that came in pieces is now complete, in userBuffer rather than
        // block->data.
        if (block->posted) {
            StartBody(connection, block, win::LoadLE32(block->userBuffer));
            continue;
        }
        if (m_pOwner->IsStopping()) break;
        // The next read is armed only after the handler returns, so the messages of one connection
        // are handled one at a time and in order.
        HandleMessage(connection, block->userBuffer, block->expected);
        if (m_pOwner->IsStopping()) break;
        Arm(connection, tamsin.PostReceive(connection, static_cast<int>(kLengthWordSize)));
    }
    m_area.reset();
    ExitInstance();
    return 0;
}

// StartBody has refused lengths below 4, so bodyLength cannot be negative. An empty body is
// dropped only when flagged; without the flag its handler still runs.
void CIOCPWorker::HandleMessage(win::UINT connection, char* message, uint32_t length) {
    const int code = ReadCommandCode(message);
    auto* body = reinterpret_cast<uint8_t*>(message + kCodeAndFlag);
    int bodyLength = static_cast<int>(length - kCodeAndFlag);
    if (message[3] != 0) {
        if (bodyLength == 0) return;
        // Each worker has its own cipher, which only reads its key: no lock.
        bodyLength = m_cipher.Decrypt(body, bodyLength);
        if (bodyLength == 0) return;  // bad padding: dropped, the link stays
    }
    const int site = connection ? m_pOwner->GetSiteStore().FindSiteByHandle(connection) : -1;
    if (site < 0 || m_pOwner->IsStopping()) return;
    const TK_REPLY reply{m_pOwner, site, connection, code, body, bodyLength, static_cast<int>(m_nIndex)};
    m_pOwner->GetReplyTable().Dispatch(reply);  // unknown codes are ignored
}

}  // namespace orvik
