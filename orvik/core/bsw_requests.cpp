#include "orvik/core/bsw_requests.h"

#include <cstring>

#include "platform/win/message_queue.h"

namespace orvik {

namespace {

// Copies at most three characters of a command text; null stays null.
const char* CopyCommand(const char* text, char (&out)[4]) {
    if (!text) return nullptr;
    std::memset(out, 0, sizeof out);
    for (size_t i = 0; i < 3 && text[i]; ++i) out[i] = text[i];
    return out;
}

// The copy of a request with its own command text.
template <class Posted, class Request>
std::unique_ptr<Posted> CopyOf(const Request& request) {
    auto copy = std::make_unique<Posted>();
    copy->request = request;
    copy->request.pszCommand = CopyCommand(request.pszCommand, copy->command);
    return copy;
}

// Points `pointer` at a copy of the `size` bytes it pointed at; null stays null.
template <class T>
void CopyBlock(T*& pointer, uint8_t* to, size_t size) {
    if (!pointer) return;
    std::memcpy(to, pointer, size);
    pointer = reinterpret_cast<T*>(to);
}

template <class Posted>
win::BOOL Post(win::DWORD threadId, win::UINT msg, std::unique_ptr<Posted> copy) {
    const auto address = reinterpret_cast<win::WPARAM>(copy.get());
    if (!win::PostThreadMessage(threadId, msg, address, 0)) return FALSE;
    copy.release();  // the worker owns it now
    return TRUE;
}

}  // namespace

win::BOOL PostBswRequest(win::DWORD threadId, win::UINT msg, const tagBswEventRequest& request) {
    return Post(threadId, msg, CopyOf<BswPostedEvent>(request));
}

win::BOOL PostBswRequest(win::DWORD threadId, win::UINT msg, const tagBswAtmPosRequest& request) {
    auto copy = CopyOf<BswPostedAtmPos>(request);
    CopyBlock(copy->request.pCondition, copy->condition, sizeof copy->condition);
    return Post(threadId, msg, std::move(copy));
}

win::BOOL PostBswRequest(win::DWORD threadId, win::UINT msg, const tagBswSmartRequest& request) {
    auto copy = CopyOf<BswPostedSmart>(request);
    CopyBlock(copy->request.pArea, copy->area, sizeof copy->area);
    return Post(threadId, msg, std::move(copy));
}

std::unique_ptr<BswPostedEvent> TakeBswEventRequest(win::WPARAM wParam) {
    return std::unique_ptr<BswPostedEvent>(reinterpret_cast<BswPostedEvent*>(wParam));
}

std::unique_ptr<BswPostedAtmPos> TakeBswAtmPosRequest(win::WPARAM wParam) {
    return std::unique_ptr<BswPostedAtmPos>(reinterpret_cast<BswPostedAtmPos*>(wParam));
}

std::unique_ptr<BswPostedSmart> TakeBswSmartRequest(win::WPARAM wParam) {
    return std::unique_ptr<BswPostedSmart>(reinterpret_cast<BswPostedSmart*>(wParam));
}

}  // namespace orvik
