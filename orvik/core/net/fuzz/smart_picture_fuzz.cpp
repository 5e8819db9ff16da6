// Smart-search pictures ("355" bodies) from the network. The first byte is
// the search kind; the rest is the body handed to the decoder.
#include "orvik/core/net/client_host.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/site_info.h"
#include "testing/client_host/client_host_doubles.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class CheckingTabs : public clienthost::CRecordingSearchTabs {
public:
    void OnSmartFrame(const uint8_t* picture, uint32_t, int width, int height, const uint8_t* raw, int rawLength,
                      int decoded) override {
        if (!picture || rawLength < 0 || (decoded && (width <= 0 || height <= 0))) __builtin_trap();
        if (static_cast<int64_t>(width) * height * 3 / 2 > orvik::TK_SMART_PICTURE_SIZE) __builtin_trap();
        uint8_t sum = 0;
        for (int i = 0; i < rawLength; ++i) sum ^= raw[i];  // the raw data lies inside the body
        sink = sum;
    }
    volatile uint8_t sink = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static orvik::CSiteInfo store;
    static orvik::CServerControlTK tk(store);
    static CheckingTabs tabs;
    tk.SetSearchTabsHost(&tabs);
    if (size < 1 || size > 0x300000) return 0;
    // An exact-size copy so that any read past the body shows.
    std::vector<uint8_t> body(data + 1, data + size);
    tk.DecodeSmartSearchPicture(0, body.data(), static_cast<int>(body.size()), data[0]);
    return 0;
}
