#pragma once
// What the central view hands the log search tab for the notices of a
// QD-family site's log search: the refilled result list, the end of its
// wait for the month's day flags and its reply word. The log tab offers it
// beside ITabLogPage; a tab without it gets nothing.
#include <cstdint>
#include <vector>

namespace orvik {

// Message to the log tab's window: its result list was refilled.
constexpr unsigned kLogResultsRefilled = 4126;

class ILogSearchReplies {
public:
    // Frees the records of the result list and takes these instead.
    virtual void RefillResults(std::vector<std::vector<uint8_t>> records) = 0;
    virtual void ClearMonthWait() = 0;
    virtual void SetReplyWord() = 0;

protected:
    ~ILogSearchReplies() = default;
};

}  // namespace orvik
