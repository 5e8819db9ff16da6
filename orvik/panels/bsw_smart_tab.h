#pragma once
// What the backup search worker asks of the smart search page: hits to
// list, pictures to run the detector over and the end of the search. Any
// thread; the page hops to the GUI thread where it must.
#include <cstddef>
#include <cstdint>

namespace orvik {

class IBswSmartTab {
public:
    virtual void OnSmartFrame(const uint8_t* luma, uint32_t time, int width, int height, const uint8_t* data,
                              int length, int decoded) = 0;
    virtual void EnableControls() = 0;
    virtual void OnSearchFinished() = 0;
    virtual bool IsRunning() const = 0;
    // The search end (time_t) of the running or last search.
    virtual uint32_t GetSearchEnd() const = 0;
    virtual void AppendHits(const uint32_t* times, size_t count) = 0;
    // WM_TAB_SEARCH_NEXT (0, 0) to the page.
    virtual void PostSearchNext() = 0;

protected:
    ~IBswSmartTab() = default;
};

}  // namespace orvik
