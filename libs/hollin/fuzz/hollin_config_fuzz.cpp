// HOLLINCONFIG.DAT as the e-map reads it: the parse keeps at most 16 maps
// whose records (and icons) were wholly in the input; what it gives writes
// back to bytes that parse to the same; and loading it into a site tree
// hands the window only canvases 0-15, positions in its list and a known
// division. The seeds name /proc/self/exe as their pictures, a file found
// on every machine, so that their maps stay and their layouts are mapped.
#include "libs/hollin/hollin_config_format.h"
#include "libs/hollin/hollin_config_load.h"

#include <cstring>
#include <memory>

namespace {

using namespace hollin;

class CheckingHost : public IHollinConfigHost {
public:
    explicit CheckingHost(const HollinMapList& maps) : m_maps(maps) {}
    void AddLoadedMap(S_HOLLIN_INFO& map, int position) override {
        if (position < 0 || static_cast<size_t>(position) >= m_maps.size() ||
            m_maps[static_cast<size_t>(position)].get() != &map)
            __builtin_trap();
    }
    void AttachLayoutToMultiView(int canvas, int position) override {
        if (canvas < 0 || canvas >= kCanvasCount || position < 0 || static_cast<size_t>(position) >= m_maps.size())
            __builtin_trap();
    }
    void ApplyLoadedLayout(uint32_t division, int selected) override {
        if ((division != 1 && division != 4 && division != 9 && division != 16) || selected < -1 ||
            selected >= kCanvasCount)
            __builtin_trap();
    }

private:
    const HollinMapList& m_maps;
};

_tagHollinTreeInfo& Tree() {
    static _tagHollinTreeInfo* tree = [] {
        auto* t = new _tagHollinTreeInfo;
        std::memset(t, 0, sizeof *t);
        t->dwGroupCount = 1;
        t->Group[0].dwSiteCount = 1;
        std::u16string(u"Lobby").copy(t->Group[0].Site[0].szName, 32);
        return t;
    }();
    return *tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HOLLIN_CONFIG_CONTENT first = ParseHollinConfig(data, size);
    if (first.maps.size() > static_cast<size_t>(kMaxMaps)) __builtin_trap();
    size_t taken = kConfigHeaderSize;
    for (const auto& map : first.maps) taken += kMapRecordSize + map->icons.size() * kIconRecordSize;
    if (!first.maps.empty() && taken > size) __builtin_trap();

    const std::vector<uint8_t> bytes = BuildHollinConfig(first.maps, first.settings, first.layout);
    HOLLIN_CONFIG_CONTENT second = ParseHollinConfig(bytes.data(), bytes.size());
    if (!second.bComplete || second.maps.size() != first.maps.size()) __builtin_trap();
    if (BuildHollinConfig(second.maps, second.settings, second.layout) != bytes) __builtin_trap();

    HollinMapList maps;
    CHollinSettings settings;
    CheckingHost host(maps);
    TakeHollinConfig(std::move(first), &Tree(), host, maps, settings);
    return 0;
}
