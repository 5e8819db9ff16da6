// The QD protocol client's callback with what the library may hand it, into
// the QD client, the video manager and a worker that takes every request.
// Byte 0 is the event number (0..63); byte 1 picks the screen mode (bits
// 0-1), the state of the picture's tile (bits 2-3) and whether the site is
// logged in (bit 4); bytes 2-13 are a picture record (camera, width, height,
// format, the byte count it claims, at most what follows) or the value of
// other events; the rest is the pixel data, the day-list text or the table.
// File events get no path: their copy is no business of a fuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "orvik/core/net/tests/qd_video_site.h"

namespace {

uint32_t Load32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Load16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qdtest::QdVideoSite rig("10.30.0.1", 16, "qdfuzz");
    if (size < 14 || size > 0x300000 || !rig.client) return 0;
    const int event = data[0] & 63;
    const uint8_t control = data[1];
    const uint8_t* head = data + 2;
    // An exact-size copy, so that any read past the given bytes shows.
    std::vector<uint8_t> rest(data + 14, data + size);

    rig.flags.m_nScreenMode = control & 3;
    const int camera = head[0] & 15;
    rig.store.GetTileMap().SetTileState(camera, (control >> 2) & 3);
    rig.store.SetConnectState(0, (control & 16) ? 3 : 0);

    intptr_t value = intptr_t(int32_t(Load32(head + 4)));
    WENDLE_PICTURE picture{};
    WENDLE_LOG_DAYS days{};
    std::vector<uint8_t> table;
    std::string text;
    switch (event) {
    case QD_EVT_LIVE_FRAME:
    case QD_EVT_PLAY_FRAME:
        picture.dwCamera = head[0];
        picture.wWidth = Load16(head + 1);
        picture.wHeight = Load16(head + 3);
        picture.dwFormat = head[5];
        picture.dwDataSize = std::min<uint32_t>(Load32(head + 6), uint32_t(rest.size()));
        picture.pPixels = (head[10] & 1) && !rest.empty() ? rest.data() : nullptr;
        picture.time = win::SYSTEMTIME{2024, 1, 0, 2, 3, 4, 5, 0};
        value = (head[11] & 1) ? reinterpret_cast<intptr_t>(&picture) : 0;
        break;
    case QD_EVT_MONTH_INFO:
    case QD_EVT_MINUTE_INFO:
        table.assign(event == QD_EVT_MONTH_INFO ? 36 : 103680, 0);
        if (!rest.empty()) std::memcpy(table.data(), rest.data(), std::min(table.size(), rest.size()));
        value = (head[0] & 1) ? reinterpret_cast<intptr_t>(table.data()) : 0;
        break;
    case QD_EVT_LOG_RESULT:
        text.assign(rest.begin(), rest.end());
        days.nCount = int8_t(head[1]);
        days.pText = (head[2] & 1) ? text.c_str() : nullptr;
        value = (head[3] & 1) ? reinterpret_cast<intptr_t>(&days) : 0;
        break;
    case QD_EVT_SETUP_DATA:
    case QD_EVT_EVENT_LOG: value = 0; break;
    default: break;
    }
    rig.qd->OnClientEvent(rig.client, 0, event, value);
    // The doubles forget what they were told, so that the rig does not grow
    // from one input to the next.
    rig.view.ClearCalls();
    rig.windows.ClearCalls();
    rig.sim.ClearCalls();
    return 0;
}
