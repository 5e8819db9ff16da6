#pragma once
// Screenshots of windows under test: written as <name>.png into the folder
// named by ZR_SCREENSHOT_DIR, and only when it is set. Run a window test
// program under xvfb-run with QT_QPA_PLATFORM=xcb and that variable to get
// the pictures of real windows.
#include "platform/ui/grab.h"

#include <QDir>
#include <QString>

#include <cstdlib>

namespace testutil {

// True when the picture was written; false when no folder is set or the
// window could not be grabbed.
inline bool SaveScreenshot(win::HWND hwnd, const QString& name) {
    const char* dir = std::getenv("ZR_SCREENSHOT_DIR");
    if (!dir || !*dir) return false;
    if (!QDir().mkpath(QString::fromLocal8Bit(dir))) return false;
    return ui::Grab(hwnd, QDir(QString::fromLocal8Bit(dir)).filePath(name + ".png")) != 0;
}

}  // namespace testutil
