#pragma once
// What the search tabs and the view post to the backup search worker while
// a backup is played: the thread messages with their numbers and the three
// request records the tabs fill.
//
// A tab never hands the worker its own record: PostBswRequest posts a copy
// (with copies of the command text, the ATM/POS condition and the motion
// area it points to) that the worker takes over with TakeBswRequest and
// frees, so that a tab changing its record later never races the worker's
// read. The records keep their field order; pointers are native pointers.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/win/win_types.h"

namespace orvik {

// ---- thread messages to the backup search worker ----
constexpr win::UINT WM_BSW_GET_TIMETABLE = 1230;   // wParam address of the wanted date (SYSTEMTIME words)
constexpr win::UINT WM_BSW_GET_MONTH_INFO = 1254;  // wParam year, lParam month
constexpr win::UINT WM_BSW_GET_EVENT_LOG = 4324;   // wParam a posted tagBswEventRequest
constexpr win::UINT WM_BSW_SMART_SEARCH = 4524;    // wParam a posted tagBswSmartRequest (first step)
constexpr win::UINT WM_BSW_SMART_NEXT = 4525;      // wParam a posted tagBswSmartRequest (further steps)
constexpr win::UINT WM_BSW_GET_ATMPOS = 4624;      // wParam a posted tagBswAtmPosRequest
constexpr win::UINT WM_BSW_GET_DATA = 8024;  // wParam read mode 0 first, 1 forward, 2 backward; lParam the data request
constexpr win::UINT WM_BSW_GET_AUDIO = 8025;  // wParam audio channel

// Sizes of the blocks the requests point to.
constexpr size_t BSW_ATMPOS_CONDITION_SIZE = 176;  // the ATM/POS tab's tagAtmPosCondition
constexpr size_t BSW_SMART_AREA_SIZE = 99;         // the display window's motion-area grid

// Kinds of an event request.
enum : uint32_t {
    BSW_EVENT_SEARCH = 1,   // event search with "721"
    BSW_EVENT_COMMAND = 4,  // the command text is used ("723", "724")
};

// Filled by the event tab.
struct tagBswEventRequest {
    uint32_t dwKind;         // BSW_EVENT_SEARCH or BSW_EVENT_COMMAND; other kinds are ignored
    const char* pszCommand;  // ASCII digits (kind 4 only)
    int32_t nSite;           // not read by the worker
    int32_t nChannel;        // -1 all, passed to the store reader
    uint32_t dwEventType;    // passed to the store reader
    uint32_t dwFrom;         // time_t
    uint32_t dwTo;           // time_t
};

// Filled by the ATM/POS tab.
struct tagBswAtmPosRequest {
    const char* pszCommand;  // "851" first search, "852" next block, "853" previous block
    int32_t nSite;           // not read by the worker
    uint16_t wSearchKind;    // the store reader's match mode
    uint32_t dwChannelMask;
    const void* pCondition;  // the tab's 176-byte search condition
};

// Filled by the smart tab.
struct tagBswSmartRequest {
    const char* pszCommand;    // null at the first step, "351" later; not read by the worker
    int32_t nSite;             // not read by the worker
    int32_t nChannel;          // 0..23
    uint32_t dwFrom;           // time_t
    uint32_t dwTo;             // time_t, from + 59
    uint32_t dwSensitivity;    // 1..10
    uint32_t dwVideoStandard;  // 1 for 288- and 576-line pictures or no known size, else 0
    uint32_t dwDirectionMask;  // bits 0..7, read by the third store generation only
    const uint8_t* pArea;      // the 99-byte motion-area grid
};

// True for the event request kinds the worker handles.
constexpr bool IsBswEventKindHandled(uint32_t kind) { return kind == BSW_EVENT_SEARCH || kind == BSW_EVENT_COMMAND; }

// The copies the worker receives: the request first, so that wParam is also
// the address of the request, then the blocks its pointers were pointed at.
struct BswPostedEvent {
    tagBswEventRequest request;
    char command[4];
};
struct BswPostedAtmPos {
    tagBswAtmPosRequest request;
    char command[4];
    uint8_t condition[BSW_ATMPOS_CONDITION_SIZE];
};
struct BswPostedSmart {
    tagBswSmartRequest request;
    char command[4];
    uint8_t area[BSW_SMART_AREA_SIZE];
};

// Posts a copy to the worker's thread; FALSE (and the copy freed) when the
// post fails. Pointers that are null stay null in the copy.
win::BOOL PostBswRequest(win::DWORD threadId, win::UINT msg, const tagBswEventRequest& request);
win::BOOL PostBswRequest(win::DWORD threadId, win::UINT msg, const tagBswAtmPosRequest& request);
win::BOOL PostBswRequest(win::DWORD threadId, win::UINT msg, const tagBswSmartRequest& request);

// The worker's side: takes over the copy a message carries (null for 0).
std::unique_ptr<BswPostedEvent> TakeBswEventRequest(win::WPARAM wParam);
std::unique_ptr<BswPostedAtmPos> TakeBswAtmPosRequest(win::WPARAM wParam);
std::unique_ptr<BswPostedSmart> TakeBswSmartRequest(win::WPARAM wParam);

}  // namespace orvik
