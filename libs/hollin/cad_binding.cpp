/*
 * Loads the drawing library at run time, resolves its entry points into a table and forwards calls
 * through it. Load sets m_bAvailable only once the table is complete, and the forwarding methods
 * test that flag before they use a pointer. Release clears flag and table, and Load runs it both
 * first and on failure. CanvasToDrawing needs no library, only a view record.
 */
#include "libs/hollin/cad_binding.h"

#include <cmath>

namespace hollin {

namespace {

template <class Fn>
bool Bind(win::HMODULE library, const char* name, Fn& entry) {
    entry = win::GetProcAddressAs<Fn>(library, name);
    return entry != nullptr;
}

}  // namespace

win::BOOL CCadBinding::Load(const char* name) {
    Release();
    m_hLibrary = win::LoadLibrary(name);
    if (!m_hLibrary) return FALSE;
    Entries& e = m_entries;
    // The single & runs every Bind, where && would stop at the first missing name.
    const bool all =
        Bind(m_hLibrary, "drwCreate", e.drwCreate) & Bind(m_hLibrary, "drwDestroy", e.drwDestroy) &
        Bind(m_hLibrary, "drwAddTableType", e.drwAddTableType) &
        Bind(m_hLibrary, "drwDeleteTableType", e.drwDeleteTableType) &
        Bind(m_hLibrary, "drwFindTableType", e.drwFindTableType) & Bind(m_hLibrary, "drwAddBlock", e.drwAddBlock) &
        Bind(m_hLibrary, "drwDeleteBlock", e.drwDeleteBlock) & Bind(m_hLibrary, "drwFindBlock", e.drwFindBlock) &
        Bind(m_hLibrary, "drwAddEntity", e.drwAddEntity) & Bind(m_hLibrary, "drwDeleteEntity", e.drwDeleteEntity) &
        Bind(m_hLibrary, "drwChangeEntity", e.drwChangeEntity) & Bind(m_hLibrary, "drwFindEntity", e.drwFindEntity) &
        Bind(m_hLibrary, "drwSaveDataToFile", e.drwSaveDataToFile) &
        Bind(m_hLibrary, "drwLoadDataFromFile", e.drwLoadDataFromFile) &
        Bind(m_hLibrary, "drwInitView", e.drwInitView) & Bind(m_hLibrary, "drwPaint", e.drwPaint) &
        Bind(m_hLibrary, "drwGetViewProperties", e.drwGetViewProperties) &
        Bind(m_hLibrary, "drwSetViewProperties", e.drwSetViewProperties) &
        Bind(m_hLibrary, "drwGetDrawingBorder", e.drwGetDrawingBorder) &
        Bind(m_hLibrary, "drwZoomExtents", e.drwZoomExtents);
    if (!all) {
        // m_bAvailable is still FALSE here, so Release skips drwDestroy, whose pointer may be
        // null.
        Release();
        return FALSE;
    }
    m_bAvailable = TRUE;
    return TRUE;
}

int CCadBinding::GetViewProperties(tag_VIEW* view) {
    if (!m_bAvailable || !view) return 0;
    return m_entries.drwGetViewProperties(m_hDrawing, view);
}

int CCadBinding::ZoomExtents() { return m_bAvailable ? m_entries.drwZoomExtents(m_hDrawing) : 0; }

void CCadBinding::Release() {
    // The drawing goes before the library, while drwDestroy still points into loaded code; if it
    // returns 0 the handle is kept.
    if (m_bAvailable && m_hDrawing != 0 && m_entries.drwDestroy(m_hDrawing)) m_hDrawing = 0;
    if (m_hLibrary) win::FreeLibrary(m_hLibrary);
    m_hLibrary = nullptr;
    m_bAvailable = FALSE;
    m_entries = Entries{};
}

bool CCadBinding::CanvasToDrawing(const tag_VIEW& view, int left, int top, double* x, double* y) {
    // Pixels per drawing unit. With zoom 2 and 5 pixels per unit s is 10; dLeft 3, nWindowLeft 20
    // and left 50 give x = (30 + 30) / 10 = 6. The y axis is flipped: dTop 7 and a pixel 40 below
    // nWindowTop give y = 3.
    const double s = view.dZoom * view.dPixelsPerUnit;
    if (!std::isfinite(s) || s == 0 || !x || !y) return false;
    *x = (s * view.dLeft + (left - view.nWindowLeft)) / s;
    *y = -((top - view.nWindowTop) - view.dTop * s) / s;
    return true;
}

}  // namespace hollin
