#pragma once
// CMultiTracker: the icons of the editor's canvas, in placing order, and
// the ones selected. A press selects by the Ctrl and Shift rules; a press
// inside an icon without either key drags the whole selection: the union
// of the selected icons follows the mouse (kept on the canvas) until the
// release, and then every selected icon moves by the distance the union's
// top-left corner moved. The press, the moves and the release come from
// the canvas's mouse messages.
#include "libs/hollin/icon_tracker.h"

#include <memory>
#include <vector>

namespace hollin {

class CMultiTracker {
public:
    static constexpr int kIconSize = 40;

    // Adds an icon after the others; their windows are stacked in placing
    // order and shown. Returns the tracker.
    CIconTracker* Add(std::unique_ptr<CIconTracker> tracker);
    // Removes the icon (its window goes with it); false when it is not here.
    bool Remove(CIconTracker* tracker);
    void Select(CIconTracker* tracker);
    void Unselect(CIconTracker* tracker);
    void ClearSelection();
    bool IsSelected(const CIconTracker* tracker) const;
    // The union of the selected icons; empty when none is selected.
    ui::RECT GetUnionRect() const;
    const std::vector<std::unique_ptr<CIconTracker>>& GetTrackers() const { return m_trackers; }
    const std::vector<CIconTracker*>& GetSelection() const { return m_selected; }

    // A press at `point` (canvas coordinates) with the key state of the
    // message, on a canvas of width x height: the first icon hit in placing
    // order decides. Beside every icon the selection clears (unless Ctrl or
    // Shift is held). On an icon: Ctrl toggles it, Shift adds it, neither
    // selects it (alone, unless it is already in the selection) and, when
    // the press is inside it rather than on a handle, starts a drag of the
    // selection. True while a drag runs.
    bool HitAndTrack(ui::POINT point, ui::WPARAM keys, int width, int height);
    bool IsTracking() const { return m_bTracking; }
    // The mouse is at `point`: the union follows it within the limits.
    void TrackTo(ui::POINT point);
    // The button is released: the selected icons move with the union and
    // are marked moved. False when nothing moved (or no drag ran).
    bool EndTrack();
    // The drag ends with nothing moved (the mouse was taken away).
    void CancelTrack();
    // Where the union is while a drag runs.
    const ui::RECT& GetTrackRect() const { return m_rect; }
    // The union's place on a canvas of width x height as the drag keeps it.
    static ui::RECT LimitTrackRect(ui::RECT rect, int width, int height);

private:
    CIconTracker* FindHit(ui::POINT point, int* hit) const;

    std::vector<std::unique_ptr<CIconTracker>> m_trackers;
    std::vector<CIconTracker*> m_selected;
    bool m_bTracking = false;
    ui::POINT m_press{};
    ui::RECT m_start{};  // the union when the drag began
    ui::RECT m_rect{};   // the union now
    int m_nWidth = 0;
    int m_nHeight = 0;
};

}  // namespace hollin
