#pragma once
// Ferrule: the CAD drawing library that the e-map binds by name, as our
// stand-in has it. A drawing is an in-memory model of named table entries,
// named blocks and entities (kind and two corner points) with one view on
// it. The stand-in reads and writes no drawing format: loading refuses
// every file and saving writes none, so drawings exist only as made here.
// Functions return 1 for success and 0 for failure (an unknown drawing
// handle among them), or an id where they say so.
#include <cstdint>

#include "platform/win/zr_export.h"

extern "C" {

// A drawing made by drwCreate; 0 is none.
typedef uint32_t HDRAWING;

// The drawing's view: a window of the device, in pixels, and the drawing
// point at its top-left corner. A device pixel (px, py) of the window shows
// the drawing point x = dLeft + (px - nWindowLeft) / s, y = dTop - (py -
// nWindowTop) / s, with s = dZoom * dPixelsPerUnit (the y axis points up).
struct tag_VIEW {
    int32_t nReserved0;
    int32_t nWindowLeft;    // +4
    int32_t nWindowWidth;   // +8
    int32_t nWindowHeight;  // +12
    int32_t nWindowTop;     // +16
    int32_t nReserved20;
    double dLeft;  // +24
    double dTop;   // +32
    double dReserved40;
    double dReserved48;
    double dPixelsPerUnit;  // +56
    double dZoom;           // +64
};
static_assert(sizeof(tag_VIEW) == 72);

struct drwEntity {
    uint32_t dwKind;
    uint32_t dwBlock;  // 0: the drawing itself
    double dX1;
    double dY1;
    double dX2;
    double dY2;
};

ZR_EXPORT HDRAWING drwCreate(void);
ZR_EXPORT int drwDestroy(HDRAWING drawing);
ZR_EXPORT int drwAddTableType(HDRAWING drawing, uint32_t table, const char* name);
ZR_EXPORT int drwDeleteTableType(HDRAWING drawing, uint32_t table, const char* name);
ZR_EXPORT int drwFindTableType(HDRAWING drawing, uint32_t table, const char* name);
// The new block's id (> 0); 0 for an unknown drawing or a name in use.
ZR_EXPORT uint32_t drwAddBlock(HDRAWING drawing, const char* name);
// Deletes the block and its entities.
ZR_EXPORT int drwDeleteBlock(HDRAWING drawing, uint32_t block);
ZR_EXPORT uint32_t drwFindBlock(HDRAWING drawing, const char* name);
// The new entity's id (> 0); 0 for an unknown drawing or block.
ZR_EXPORT uint32_t drwAddEntity(HDRAWING drawing, const drwEntity* entity);
ZR_EXPORT int drwDeleteEntity(HDRAWING drawing, uint32_t entity);
ZR_EXPORT int drwChangeEntity(HDRAWING drawing, uint32_t entity, const drwEntity* value);
ZR_EXPORT int drwFindEntity(HDRAWING drawing, uint32_t entity, drwEntity* out);
// No drawing format is written or read: both return 0.
ZR_EXPORT int drwSaveDataToFile(HDRAWING drawing, const char16_t* path);
ZR_EXPORT int drwLoadDataFromFile(HDRAWING drawing, const char16_t* path);
// The view's window; the view starts at drawing point (0, 0), zoom 1.
ZR_EXPORT int drwInitView(HDRAWING drawing, int32_t left, int32_t top, int32_t width, int32_t height);
// Draws nothing (the stand-in has no painter); 1 for a drawing.
ZR_EXPORT int drwPaint(HDRAWING drawing, void* deviceContext);
ZR_EXPORT int drwGetViewProperties(HDRAWING drawing, tag_VIEW* view);
ZR_EXPORT int drwSetViewProperties(HDRAWING drawing, const tag_VIEW* view);
// The rectangle around every entity (bottom < top, the y axis points
// up); 0 for a drawing without entities.
ZR_EXPORT int drwGetDrawingBorder(HDRAWING drawing, double* left, double* top, double* right, double* bottom);
// The view shows the whole border in its window; 0 when there is none.
ZR_EXPORT int drwZoomExtents(HDRAWING drawing);

}  // extern "C"

// For the callers that bind the library by name.
using PFN_drwCreate = HDRAWING (*)();
using PFN_drwDestroy = int (*)(HDRAWING);
using PFN_drwAddTableType = int (*)(HDRAWING, uint32_t, const char*);
using PFN_drwDeleteTableType = int (*)(HDRAWING, uint32_t, const char*);
using PFN_drwFindTableType = int (*)(HDRAWING, uint32_t, const char*);
using PFN_drwAddBlock = uint32_t (*)(HDRAWING, const char*);
using PFN_drwDeleteBlock = int (*)(HDRAWING, uint32_t);
using PFN_drwFindBlock = uint32_t (*)(HDRAWING, const char*);
using PFN_drwAddEntity = uint32_t (*)(HDRAWING, const drwEntity*);
using PFN_drwDeleteEntity = int (*)(HDRAWING, uint32_t);
using PFN_drwChangeEntity = int (*)(HDRAWING, uint32_t, const drwEntity*);
using PFN_drwFindEntity = int (*)(HDRAWING, uint32_t, drwEntity*);
using PFN_drwSaveDataToFile = int (*)(HDRAWING, const char16_t*);
using PFN_drwLoadDataFromFile = int (*)(HDRAWING, const char16_t*);
using PFN_drwInitView = int (*)(HDRAWING, int32_t, int32_t, int32_t, int32_t);
using PFN_drwPaint = int (*)(HDRAWING, void*);
using PFN_drwGetViewProperties = int (*)(HDRAWING, tag_VIEW*);
using PFN_drwSetViewProperties = int (*)(HDRAWING, const tag_VIEW*);
using PFN_drwGetDrawingBorder = int (*)(HDRAWING, double*, double*, double*, double*);
using PFN_drwZoomExtents = int (*)(HDRAWING);
