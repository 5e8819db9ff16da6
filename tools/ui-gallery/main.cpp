// ui-gallery [--screenshots DIR]: shows the gallery; with --screenshots it
// writes a picture of the gallery, of its painted area, tool bar, list view,
// tree and date picker, of the frame window, of the shared dialog controls
// and of the month calendar into DIR and ends.
#include "common/command_line/help_option.h"
#include "controls_dialog.h"
#include "gallery_dialog.h"

#include "platform/ui/grab.h"
#include "platform/ui/gui_thread.h"
#include "testing/support/screenshots_option.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv) {
    if (zr::AnswerHelp(argc, argv, "usage: ui-gallery [--screenshots DIR]\n")) return 0;
    ui::PrepareGuiProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName("ui-gallery");
    ui::InitGuiThread();
    QString shots;
    if (!testutil::ParseScreenshotsOption(app.arguments(), "ui-gallery", &shots)) return 2;
    int rc = 0;
    {
        gallery::CGalleryDialog dlg;
        if (!dlg.Create(100)) {
            std::fprintf(stderr, "ui-gallery: the window could not be made\n");
            return 1;
        }
        gallery::CGalleryFrame frame;
        if (!frame.Build()) {
            std::fprintf(stderr, "ui-gallery: the frame could not be made\n");
            return 1;
        }
        frame.ShowWindow(ui::SW_SHOW);
        gallery::CControlsDialog controls;
        if (!controls.Create(102) || !controls.ShowCalendar()) {
            std::fprintf(stderr, "ui-gallery: the controls could not be made\n");
            return 1;
        }
        if (shots.isEmpty()) {
            rc = app.exec();
        } else {
            if (!QDir().mkpath(shots)) {
                std::fprintf(stderr, "ui-gallery: cannot make %s\n", qPrintable(shots));
                return 1;
            }
            QApplication::processEvents();
            const bool ok = ui::Grab(dlg.m_hWnd, QDir(shots).filePath("gallery.png")) &&
                            ui::Grab(dlg.m_painted.m_hWnd, QDir(shots).filePath("painted.png")) &&
                            ui::Grab(dlg.m_toolBar.m_hWnd, QDir(shots).filePath("toolbar.png")) &&
                            ui::Grab(dlg.m_sites.m_hWnd, QDir(shots).filePath("listview.png")) &&
                            ui::Grab(dlg.m_tree.m_hWnd, QDir(shots).filePath("tree.png")) &&
                            ui::Grab(dlg.m_date.m_hWnd, QDir(shots).filePath("datetime.png")) &&
                            ui::Grab(frame.m_hWnd, QDir(shots).filePath("frame.png")) &&
                            ui::Grab(controls.m_hWnd, QDir(shots).filePath("controls.png")) &&
                            ui::Grab(controls.m_calendar.m_hWnd, QDir(shots).filePath("calendar.png"));
            if (!ok) {
                std::fprintf(stderr, "ui-gallery: screenshots could not be written to %s\n", qPrintable(shots));
                rc = 1;
            }
        }
        controls.m_calendar.DestroyWindow();
        controls.DestroyWindow();
        frame.DestroyWindow();
        dlg.DestroyWindow();
    }
    ui::ShutdownGuiThread();
    return rc;
}
