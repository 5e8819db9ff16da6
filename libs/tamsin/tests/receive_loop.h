#pragma once
// A receive thread as the client runs one: take a completion, reassemble a
// u32 length word and then the body by the receive block's counters, hand
// the message on, arm the next length word. Ends on a packet without key and
// block (the wake-up packet, or a queue that has gone).
#include <cstdint>
#include <cstring>
#include <memory>

#include "libs/tamsin/tamsin.h"
#include "platform/win/byte_order.h"

namespace loopback {

// onMessage(id, data, length) for every message; onFailure(id) for every failed
// completion or arm (id 0 when the completion names no connection); onSend()
// for every send completion.
template <class OnMessage, class OnFailure, class OnSend>
void RunReceiveLoop(CTamsin& t, OnMessage onMessage, OnFailure onFailure, OnSend onSend) {
    constexpr size_t kArea = 0x400021;
    std::unique_ptr<char[]> area(new char[kArea]);
    size_t offset = 0;
    auto place = [&](size_t size) {
        if (offset + size > kArea) offset = 0;
        char* p = area.get() + offset;
        offset += size;
        return p;
    };
    auto arm = [&](win::UINT id, int result) {
        if (result != 0) onFailure(id);
    };
    for (;;) {
        win::UINT_PTR key = 0;
        win::DWORD n = 0;
        tamsin::OVERLAPPED* ov = nullptr;
        const int r = t.GetCompletionStatus(&key, &n, &ov);
        if (key == 0 && ov == nullptr) return;
        const win::UINT id = key ? reinterpret_cast<CONNECTION_CONTEXT*>(key)->socket : 0;
        if (r != 0 || n == 0) {
            onFailure(id);
            continue;
        }
        auto* block = reinterpret_cast<IO_BLOCK*>(ov);
        if (block->op != IO_OP_RECEIVE) {
            onSend();
            continue;
        }
        uint32_t length = 0;
        if (block->expected == 0) {
            if (n < 4) {
                char* pos = place(4);
                std::memcpy(pos, block->data, n);
                block->expected = 4;
                block->received = n;
                arm(id, t.WSAReceiveData(id, pos, static_cast<int>(4 - n)));
                continue;
            }
            length = win::LoadLE32(block->data);
        } else {
            block->received += n;
            if (block->received < block->expected) {
                arm(id, t.WSAReceiveData(id, block->userBuffer, static_cast<int>(block->expected - block->received)));
                continue;
            }
            if (!block->posted) {
                onMessage(id, block->userBuffer, block->expected);
                arm(id, t.PostReceive(id, 4));
                continue;
            }
            length = win::LoadLE32(block->userBuffer);
        }
        block->posted = 0;
        block->received = 0;
        block->expected = length;
        if (length > kArea) {
            onFailure(id);
            continue;
        }
        arm(id, t.WSAReceiveData(id, place(length), static_cast<int>(length)));
    }
}

}  // namespace loopback
