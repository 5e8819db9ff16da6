/*
 * Drives the jaskin window as its host would, with made-up cameras and moving pictures.
 * MakeOutputMap builds the tile and OSD data that Open hands to the window. The window reports its
 * layout and its closing through the frame's messages, which OnMessage turns into the state
 * FeedFrame consults, so only visible panes of an open window get pictures. StartFeeding repeats
 * FeedFrame on a thread of its own, which is why the layout has a lock.
 */
#include "testing/lib_host/jaskin_host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "libs/jaskin/jaskin.h"
#include "libs/jaskin/jaskin_messages.h"
#include "libs/jaskin/osd_fields.h"

namespace libhost {

namespace {

constexpr const char16_t* kSites[] = {u"Head office", u"Warehouse North", u"Car park"};

void Name(char16_t (&out)[32], const char16_t* text) {
    std::memset(out, 0, sizeof out);
    // Stops at 31 units, so the cleared last one still ends the text.
    for (int i = 0; i < 31 && text[i]; ++i) out[i] = text[i];
}

}  // namespace

tagMWindowInfo MakeOutputMap(int firstTile) {
    tagMWindowInfo map{};
    map.firstTile = firstTile;
    map.endTile = firstTile + TILE_COUNT;
    for (int k = 0; k < OUTPUT_PANE_COUNT; ++k) {
        map.entries[k] = TILE_MAP_ENTRY{k % 3, k, TILE_STATE_VIDEO, 0};
        tagOSDInfo& osd = map.osd[k];
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&osd);
        // The differing periods give the panes different mixes: pane 5 has both icons (5 % 4 = 1,
        // 5 % 3 = 2), status 5 and the name "Camera 06 entrance hall".
        bytes[jaskin::OSD_DOME_ICON] = (k % 4 == 1) ? 1 : 0;
        bytes[jaskin::OSD_SPEAKER_ICON] = (k % 3 == 2) ? 1 : 0;
        bytes[jaskin::OSD_STATUS] = uint8_t(k % 6);
        const int number = k + 1;
        const std::string name = std::string("Camera ") + char('0' + number / 10) + char('0' + number % 10) +
                                 (k % 5 == 0 ? " entrance hall" : " yard");
        std::memcpy(osd.cameraText, name.data(), std::min(name.size(), sizeof osd.cameraText - 1));
        Name(osd.siteName, kSites[k % 3]);
    }
    return map;
}

// ---- pictures ----

CPictureSource::CPictureSource(int width, int height)
    : m_nWidth(width), m_nHeight(height), m_pattern(size_t(width) * 2 * height) {
    // Diagonal stripes and a bright band, periodic in x with the width.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 2 * width; ++x) {
            // Rows are stored twice as wide as the picture, so that Picture can copy a full row
            // from any shift below the width without wrapping. At width 352 the band covers x 0 to
            // 34; x 100, y 20 gives 120 / 24 = 5, odd, hence 70.
            const int px = x % width;
            const uint8_t stripe = uint8_t(((px + y) / 24) % 2 ? 70 : 150);
            m_pattern[size_t(y) * 2 * width + size_t(x)] = (px % width) < width / 10 ? 235 : stripe;
        }
    for (int pane = 0; pane < OUTPUT_PANE_COUNT; ++pane) {
        std::vector<uint8_t>& p = m_pictures[size_t(pane)];
        p.resize(size_t(width) * height * 3 / 2);
        // One luma plane and two quarter-size chroma planes: 84480 + 2 x 21120 bytes at 352 x 240.
        // The chroma, a flat tint per pane (117 and 123 for pane 1), is set just here; Picture
        // rewrites only the luma.
        const size_t luma = size_t(width) * height, chroma = luma / 4;
        std::memset(p.data() + luma, 80 + (pane * 37) % 96, chroma);
        std::memset(p.data() + luma + chroma, 176 - (pane * 53) % 96, chroma);
    }
}

const uint8_t* CPictureSource::Picture(int pane, int frame) {
    if (pane < 0 || pane >= OUTPUT_PANE_COUNT) return nullptr;
    std::vector<uint8_t>& p = m_pictures[size_t(pane)];
    // Frame 10 of pane 2 starts at 60 + 34 = 94. The result points into the pane's own buffer,
    // which the next call for that pane overwrites.
    const int shift = (frame * 6 + pane * 17) % m_nWidth;
    for (int y = 0; y < m_nHeight; ++y)
        std::memcpy(p.data() + size_t(y) * m_nWidth, m_pattern.data() + size_t(y) * 2 * m_nWidth + size_t(shift),
                    size_t(m_nWidth));
    return p.data();
}

// ---- the host's part ----

CJaskinHost::CJaskinHost(CHostFrame& frame) : m_frame(frame) {
    m_frame.onMessage = [this](const CHostFrame::Message& m) { return OnMessage(m); };
}

CJaskinHost::~CJaskinHost() {
    // The feeder uses the window, so it ends first; the handler, which captures this object, is
    // removed before the window goes.
    StopFeeding();
    m_frame.onMessage = nullptr;
    m_pJaskin.reset();
}

bool CJaskinHost::Open(const std::u16string& languageFile, const tagMWindowInfo& map, int osdItems) {
    // A later Open reuses the window: it takes the new map, but `languageFile` and `osdItems` have
    // no effect.
    if (!m_pJaskin) {
        m_pJaskin = std::make_unique<CJaskin>(&m_frame, languageFile);
        m_pJaskin->SetOsdMenuInfo(osdItems);  // before the window exists: ignored
        if (!m_pJaskin->Create(IDD_JASKIN, &m_frame)) {
            m_pJaskin.reset();
            return false;
        }
        m_pJaskin->SetOsdMenuInfo(osdItems);
    }
    m_map = map;
    m_pJaskin->UpdateMWindowInfo(&m_map);
    m_bOpen = true;
    m_pJaskin->ShowWindow(ui::SW_SHOW);
    return true;
}

win::LRESULT CJaskinHost::OnMessage(const CHostFrame::Message& m) {
    if (m.msg == jaskin::WM_JASKIN_LAYOUT && m.wParam) {
        std::lock_guard lock(m_layoutLock);
        // wParam carries the address of the layout, 36 bytes, copied during the call.
        std::memcpy(m_layout.data(), reinterpret_cast<const void*>(m.wParam), sizeof m_layout);
    } else if (m.msg == jaskin::WM_JASKIN_CLOSED) {
        m_bOpen = false;
        // Hidden, not destroyed, so Open can show it again.
        if (m_pJaskin) m_pJaskin->ShowWindow(ui::SW_HIDE);
    }
    return 0;
}

std::array<uint32_t, 9> CJaskinHost::Layout() const {
    std::lock_guard lock(m_layoutLock);
    return m_layout;
}

bool CJaskinHost::IsPaneVisible(int pane) const {
    if (pane < 0 || pane >= OUTPUT_PANE_COUNT) return false;
    std::lock_guard lock(m_layoutLock);
    // The layout is read as bytes, one per pane: pane 5 is byte 5, inside the second word.
    return reinterpret_cast<const uint8_t*>(m_layout.data())[pane] != 0;
}

void CJaskinHost::FeedFrame(CPictureSource& source, int frame, bool recorded, long time) {
    CJaskin* jaskin = m_pJaskin.get();
    if (!jaskin || !m_bOpen) return;
    for (int pane = 0; pane < OUTPUT_PANE_COUNT; ++pane) {
        if (!IsPaneVisible(pane)) continue;
        // A copy, so the playback mark does not stay in the map.
        tagOSDInfo osd = m_map.osd[pane];
        reinterpret_cast<uint8_t*>(&osd)[jaskin::OSD_PLAYBACK] = recorded ? 1 : 0;
        jaskin->SetOsdInfo(pane, &osd);
        jaskin->SetVideoData(pane, source.Picture(pane, frame), source.Width(), source.Height(), time,
                             recorded ? 1 : 0);
    }
}

void CJaskinHost::StartFeeding(int width, int height, int intervalMs) {
    // Assigning to a thread that is still joinable would terminate the program.
    StopFeeding();
    m_bFeeding = true;
    m_feeder = std::thread([this, width, height, intervalMs] {
        CPictureSource source(width, height);
        for (int frame = 0; m_bFeeding; ++frame) {
            FeedFrame(source, frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
        }
    });
}

void CJaskinHost::StopFeeding() {
    m_bFeeding = false;
    // The loop checks the flag between frames, so this can wait out one interval.
    if (m_feeder.joinable()) m_feeder.join();
}

}  // namespace libhost
