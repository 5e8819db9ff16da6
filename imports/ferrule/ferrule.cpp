#include "imports/ferrule/ferrule.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace {

struct Drawing {
    std::set<std::pair<uint32_t, std::string>> tables;
    std::map<uint32_t, std::string> blocks;
    std::map<uint32_t, drwEntity> entities;
    uint32_t nextId = 1;
    tag_VIEW view{};
};

std::mutex g_lock;
std::map<HDRAWING, std::unique_ptr<Drawing>> g_drawings;
HDRAWING g_nextHandle = 1;

Drawing* Find(HDRAWING h) {
    const auto it = g_drawings.find(h);
    return it == g_drawings.end() ? nullptr : it->second.get();
}

void ResetView(tag_VIEW& view, int32_t left, int32_t top, int32_t width, int32_t height) {
    view = tag_VIEW{};
    view.nWindowLeft = left;
    view.nWindowTop = top;
    view.nWindowWidth = width;
    view.nWindowHeight = height;
    view.dPixelsPerUnit = 1.0;
    view.dZoom = 1.0;
}

bool Border(const Drawing& d, double& left, double& top, double& right, double& bottom) {
    if (d.entities.empty()) return false;
    left = bottom = 1e300;
    right = top = -1e300;
    for (const auto& [id, e] : d.entities) {
        left = std::min({left, e.dX1, e.dX2});
        right = std::max({right, e.dX1, e.dX2});
        bottom = std::min({bottom, e.dY1, e.dY2});
        top = std::max({top, e.dY1, e.dY2});
    }
    return true;
}

}  // namespace

extern "C" {

HDRAWING drwCreate(void) {
    std::lock_guard<std::mutex> guard(g_lock);
    const HDRAWING h = g_nextHandle++;
    auto drawing = std::make_unique<Drawing>();
    ResetView(drawing->view, 0, 0, 0, 0);
    g_drawings.emplace(h, std::move(drawing));
    return h;
}

int drwDestroy(HDRAWING drawing) {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_drawings.erase(drawing) == 1 ? 1 : 0;
}

int drwAddTableType(HDRAWING drawing, uint32_t table, const char* name) {
    std::lock_guard<std::mutex> guard(g_lock);
    Drawing* d = Find(drawing);
    return d && name && d->tables.emplace(table, name).second ? 1 : 0;
}

int drwDeleteTableType(HDRAWING drawing, uint32_t table, const char* name) {
    std::lock_guard<std::mutex> guard(g_lock);
    Drawing* d = Find(drawing);
    return d && name && d->tables.erase({table, name}) == 1 ? 1 : 0;
}

int drwFindTableType(HDRAWING drawing, uint32_t table, const char* name) {
    std::lock_guard<std::mutex> guard(g_lock);
    Drawing* d = Find(drawing);
    return d && name && d->tables.count({table, name}) == 1 ? 1 : 0;
}

uint32_t drwAddBlock(HDRAWING drawing, const char* name) {
    std::lock_guard<std::mutex> guard(g_lock);
    Drawing* d = Find(drawing);
    if (!d || !name) return 0;
    for (const auto& [id, n] : d->blocks)
        if (n == name) return 0;
    const uint32_t id = d->nextId++;
    d->blocks.emplace(id, name);
    return id;
}

int drwDeleteBlock(HDRAWING drawing, uint32_t block) {
    std::lock_guard<std::mutex> guard(g_lock);
    Drawing* d = Find(drawing);
    if (!d || d->blocks.erase(block) != 1) return 0;
    std::erase_if(d->entities, [block](const auto& entry) { return entry.second.dwBlock == block; });
    return 1;
}

uint32_t drwFindBlock(HDRAWING drawing, const char* name) {
    std::lock_guard<std::mutex> guard(g_lock);
    Drawing* d = Find(drawing);
    if (!d || !name) return 0;
    for (const auto& [id, n] : d->blocks)
        if (n == name) return id;
    return 0;
}

uint32_t drwAddEntity(HDRAWING drawing, const drwEntity* entity) {
    std::lock_guard<std::mutex> guard(g_lock);
    Drawing* d = Find(drawing);
    if (!d || !entity || (entity->dwBlock != 0 && d->blocks.count(entity->dwBlock) == 0)) return 0;
    const uint32_t id = d->nextId++;
    d->entities.emplace(id, *entity);
    return id;
}

int drwDeleteEntity(HDRAWING drawing, uint32_t entity) {
    std::lock_guard<std::mutex> guard(g_lock);
    Drawing* d = Find(drawing);
    return d && d->entities.erase(entity) == 1 ? 1 : 0;
}

int drwChangeEntity(HDRAWING drawing, uint32_t entity, const drwEntity* value) {
    std::lock_guard<std::mutex> guard(g_lock);
    Drawing* d = Find(drawing);
    if (!d || !value) return 0;
    const auto it = d->entities.find(entity);
    if (it == d->entities.end() || (value->dwBlock != 0 && d->blocks.count(value->dwBlock) == 0)) return 0;
    it->second = *value;
    return 1;
}

int drwFindEntity(HDRAWING drawing, uint32_t entity, drwEntity* out) {
    std::lock_guard<std::mutex> guard(g_lock);
    Drawing* d = Find(drawing);
    if (!d || !out) return 0;
    const auto it = d->entities.find(entity);
    if (it == d->entities.end()) return 0;
    *out = it->second;
    return 1;
}

int drwSaveDataToFile(HDRAWING, const char16_t*) { return 0; }

int drwLoadDataFromFile(HDRAWING, const char16_t*) { return 0; }

int drwInitView(HDRAWING drawing, int32_t left, int32_t top, int32_t width, int32_t height) {
    std::lock_guard<std::mutex> guard(g_lock);
    Drawing* d = Find(drawing);
    if (!d || width < 0 || height < 0) return 0;
    ResetView(d->view, left, top, width, height);
    return 1;
}

int drwPaint(HDRAWING drawing, void*) {
    std::lock_guard<std::mutex> guard(g_lock);
    return Find(drawing) ? 1 : 0;
}

int drwGetViewProperties(HDRAWING drawing, tag_VIEW* view) {
    std::lock_guard<std::mutex> guard(g_lock);
    Drawing* d = Find(drawing);
    if (!d || !view) return 0;
    *view = d->view;
    return 1;
}

int drwSetViewProperties(HDRAWING drawing, const tag_VIEW* view) {
    std::lock_guard<std::mutex> guard(g_lock);
    Drawing* d = Find(drawing);
    if (!d || !view || !(view->dZoom > 0) || !(view->dPixelsPerUnit > 0)) return 0;
    d->view = *view;
    return 1;
}

int drwGetDrawingBorder(HDRAWING drawing, double* left, double* top, double* right, double* bottom) {
    std::lock_guard<std::mutex> guard(g_lock);
    Drawing* d = Find(drawing);
    double l, t, r, b;
    if (!d || !left || !top || !right || !bottom || !Border(*d, l, t, r, b)) return 0;
    *left = l, *top = t, *right = r, *bottom = b;
    return 1;
}

int drwZoomExtents(HDRAWING drawing) {
    std::lock_guard<std::mutex> guard(g_lock);
    Drawing* d = Find(drawing);
    double l, t, r, b;
    if (!d || !Border(*d, l, t, r, b)) return 0;
    tag_VIEW& v = d->view;
    const double w = std::max(r - l, 1e-9), h = std::max(t - b, 1e-9);
    const double fit = std::min(std::max(v.nWindowWidth, 1) / w, std::max(v.nWindowHeight, 1) / h);
    v.dPixelsPerUnit = 1.0;
    v.dZoom = fit;
    v.dLeft = l;
    v.dTop = t;
    return 1;
}

}  // extern "C"
