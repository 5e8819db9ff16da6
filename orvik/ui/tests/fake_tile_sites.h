/*
 * Answers the tile map's questions about sites and cameras from public fields, so a window test
 * needs no real site. The constructor fills the fields with a regular pattern, and a test may edit
 * them at any time; camera facts are copied out on each call, so an edit shows at the next query.
 * Layouts, camera masks and the site list are not kept: what is written is dropped, and reads
 * report nothing stored.
 */
#pragma once
// The site side of the tile map for window tests: four sites of 16 cameras
// named "Entrance camera N" at "Depot North", with every recording status
// and an audio link on odd cameras; PTZ on every third camera.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "orvik/core/site_records.h"
#include "orvik/core/tile_map.h"

namespace testutil {

using orvik::ITileMapHost;
using orvik::MAX_CAMERAS;
using orvik::TileCameraFacts;
using orvik::TileLayoutSlot;

class FakeSites : public ITileMapHost {
public:
    // Indexed by site, then by camera, both from 0.
    std::vector<std::array<TileCameraFacts, MAX_CAMERAS>> sites;
    bool canSearch = true;
    std::vector<std::u16string> textLines;  // of every camera
    FakeSites() {
        for (int s = 0; s < 4; ++s) {
            std::array<TileCameraFacts, MAX_CAMERAS> cams{};
            for (int c = 0; c < MAX_CAMERAS; ++c) {
                std::snprintf(cams[c].name, sizeof cams[c].name, "Entrance camera %d", c + 1);
                const char16_t name[] = u"Depot North";
                // sizeof counts bytes and includes the terminating zero: 12 units of 2 bytes, 24
                // in all.
                std::memcpy(cams[c].siteName, name, sizeof name);
                // Statuses run 0 to 5 and start again at index 6, "Entrance camera 7".
                cams[c].recording = uint8_t(c % 6);
                // Index 1 is "Entrance camera 2", so the cameras with an audio link bear even
                // numbers in their names.
                cams[c].audioChannel = c % 2 ? 1 : 0;
                cams[c].ptz = c % 3 == 0;
            }
            sites.push_back(cams);
        }
    }
    int GetSiteCount() const override { return int(sites.size()); }
    int GetUserLevel(int) const override { return 1; }
    int GetChannelCount(int) const override { return 16; }
    bool GetCameraFacts(int site, int camera, TileCameraFacts* out) const override {
        // On false, out is left untouched.
        if (site < 0 || site >= GetSiteCount() || camera < 0 || camera >= MAX_CAMERAS) return false;
        *out = sites[size_t(site)][size_t(camera)];
        return true;
    }
    uint32_t GetMappedCameraMask(int) const override { return 0; }
    void SetMappedCameraMask(int, uint32_t) override {}
    int FindSiteByName(const std::u16string&) const override { return -1; }
    int GetCurrentSite() const override { return 0; }
    bool CanSearchSite(int) const override { return canSearch; }
    bool ReadLayout(const std::u16string&, std::vector<TileLayoutSlot>*) const override { return false; }
    void WriteLayout(const std::u16string&, const std::vector<TileLayoutSlot>&) override {}
    void SaveSiteList() override {}
    void OnOutputTileState(int, int) override {}
    std::vector<std::u16string> GetLiveTextLines(int, int, int maxLines) const override {
        // The last n lines are returned: with five lines and maxLines 2, the fourth and fifth. A
        // negative maxLines becomes 0 before the cast, which would otherwise turn it into a huge
        // count.
        const size_t n = std::min(textLines.size(), size_t(std::max(0, maxLines)));
        return std::vector<std::u16string>(textLines.end() - std::ptrdiff_t(n), textLines.end());
    }
};

}  // namespace testutil
