#pragma once
// The binding of the CAD drawing library Ferrule: loaded by absolute path
// from the program's folder and usable only when all of its 20 entry
// points resolved. No drawing is ever made or loaded here, so the drawing
// handle stays 0; with the library absent or incomplete every operation
// does nothing and returns 0, and pictures work without it.
#include "imports/ferrule/ferrule.h"
#include "platform/win/dynamic_library.h"

namespace hollin {

class CCadBinding {
public:
    static constexpr const char* kLibraryName = "Ferrule.dll";

    CCadBinding() = default;
    ~CCadBinding() { Release(); }
    CCadBinding(const CCadBinding&) = delete;
    CCadBinding& operator=(const CCadBinding&) = delete;

    // Binds the library (`name` as win::LoadLibrary takes it); TRUE when it
    // is available. A library that lacks an entry point is let go again.
    win::BOOL Load(const char* name = kLibraryName);
    win::BOOL IsAvailable() const { return m_bAvailable; }
    // Available and a drawing is set.
    win::BOOL IsDrawingPresent() const { return m_bAvailable && m_hDrawing != 0; }
    // The drawing's view into `view`; 0 (the record untouched) when the
    // library is not available or has no such drawing.
    int GetViewProperties(tag_VIEW* view);
    int ZoomExtents();
    // Destroys the drawing (when set) and lets the library go.
    void Release();

    // The drawing point of canvas pixel (left, top) in `view`; false (the
    // point untouched) when the view has no scale.
    static bool CanvasToDrawing(const tag_VIEW& view, int left, int top, double* x, double* y);

private:
    struct Entries {
        PFN_drwCreate drwCreate;
        PFN_drwDestroy drwDestroy;
        PFN_drwAddTableType drwAddTableType;
        PFN_drwDeleteTableType drwDeleteTableType;
        PFN_drwFindTableType drwFindTableType;
        PFN_drwAddBlock drwAddBlock;
        PFN_drwDeleteBlock drwDeleteBlock;
        PFN_drwFindBlock drwFindBlock;
        PFN_drwAddEntity drwAddEntity;
        PFN_drwDeleteEntity drwDeleteEntity;
        PFN_drwChangeEntity drwChangeEntity;
        PFN_drwFindEntity drwFindEntity;
        PFN_drwSaveDataToFile drwSaveDataToFile;
        PFN_drwLoadDataFromFile drwLoadDataFromFile;
        PFN_drwInitView drwInitView;
        PFN_drwPaint drwPaint;
        PFN_drwGetViewProperties drwGetViewProperties;
        PFN_drwSetViewProperties drwSetViewProperties;
        PFN_drwGetDrawingBorder drwGetDrawingBorder;
        PFN_drwZoomExtents drwZoomExtents;
    };

    win::HMODULE m_hLibrary = nullptr;
    win::BOOL m_bAvailable = FALSE;
    HDRAWING m_hDrawing = 0;
    Entries m_entries{};
};

}  // namespace hollin
