#pragma once
// The icon windows of the maps: CCameraStatic shows bitmap 218 and
// CAlarmInStatic bitmap 220, each stretched over the window with white as
// the transparent colour (a window without its bitmap stays blank). Each
// keeps the int and the name it was made with (not drawn). A left-button
// press is passed to the parent, the canvas, in its client coordinates; a
// double-click gets default handling.
#include "libs/hollin/hollin_map.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/wnd.h"

#include <QString>

namespace hollin {

class CHollinIconStatic : public ui::CWnd {
public:
    CHollinIconStatic(ui::UINT bitmapId, int value, const QString& name);

    // A visible child of `parent` (the canvas).
    ui::BOOL Create(ui::DWORD style, const ui::RECT& rect, ui::CWnd* parent, ui::UINT id);

    // HOLLIN_KIND_CAMERA or HOLLIN_KIND_SENSOR.
    virtual uint16_t GetIconKind() const = 0;
    int GetValue() const { return m_nValue; }
    const QString& GetName() const { return m_strName; }
    bool HasBitmap() const { return !m_bitmap.IsNull(); }

    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    ui::CBitmap m_bitmap;
    int m_nValue;
    QString m_strName;
};

class CCameraStatic : public CHollinIconStatic {
public:
    CCameraStatic(int value, const QString& name);
    uint16_t GetIconKind() const override { return HOLLIN_KIND_CAMERA; }
};

class CAlarmInStatic : public CHollinIconStatic {
public:
    CAlarmInStatic(int value, const QString& name);
    uint16_t GetIconKind() const override { return HOLLIN_KIND_SENSOR; }
};

}  // namespace hollin
