#pragma once
// A host dialog with the viewer's video area and information fields, and a
// language file of our own, for the window tests of the viewer.
#include "platform/ui/dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"
#include "tavelo/ui/static_view.h"
#include "tavelo/ui/viewer_display.h"
#include "tavelo/ui/viewer_ids.h"
#include "tavelo/ui/viewer_texts.h"
#include "testing/support/file_bytes.h"
#include "testing/support/temp_folder.h"

#include <QApplication>

#include <memory>
#include <string>

namespace viewertest {

inline constexpr char kTestLanguage[] =
    "[MODE]\nCONTINUOUS=Continuous\nSENSOR=Sensor\nMOTION=Motion\nUNKNOWN=Unknown\n"
    "[MAIN]\nTITLE=Viewer\nCONTROL=Control\nOPTION=Option\n";

// Drains what other threads handed to the GUI thread.
inline void Pump() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

class HostDialog : public ui::CDialog {
public:
    explicit HostDialog(int width = 760, int height = 700) : ui::CDialog(tavelo::IDD_VIEWER_DIALOG) {
        SetInitialSize(width, height);
    }
    win::BOOL OnInitDialog() override {
        area.Create(win::RECT{0, 0, 720, 560}, this, tavelo::IDC_VIDEO_AREA);
        const int ids[] = {tavelo::IDC_FILE_NAME, tavelo::IDC_CAMERA_NUMBER, tavelo::IDC_VIDEO_FORMAT,
                           tavelo::IDC_RECORDING_MODE};
        int y = 600;
        for (size_t i = 0; i < std::size(ids); ++i, y += 22)
            fields[i].Create(QString(), ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{10, y, 300, y + 20}, this,
                             static_cast<win::UINT>(ids[i]));
        return TRUE;
    }
    tavelo::CStaticView area;
    ui::CStatic fields[4];
};

// A memory context over a bitmap of one colour.
struct MemoryCanvas {
    ui::CBitmap bitmap;
    ui::CDC dc;
    MemoryCanvas(int width, int height, win::COLORREF colour) {
        bitmap.CreateBitmap(width, height);
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, width, height, colour);
    }
};

// A host, its display and the texts it reads.
struct DisplayFixture {
    testutil::TempFolder folder{"viewer-display"};
    tavelo::CViewerTexts texts;
    HostDialog host;
    tavelo::CViewerDisplay display{texts};
    DisplayFixture() {
        testutil::WriteBytes(folder / "english.ini", kTestLanguage);
        texts.SetLanguageFile(folder / "english.ini");
        host.Create(tavelo::IDD_VIEWER_DIALOG);
        display.Attach(&host, &host.area);
        Pump();
    }
    ~DisplayFixture() {
        display.Detach();
        host.DestroyWindow();
    }
    // The video area's picture as drawn.
    QImage Area() {
        ui::CBackBuffer::Lock lock(host.area.BackBuffer());
        return lock.Bitmap().GetImage().copy();
    }
};

}  // namespace viewertest
