#pragma once
// The window a stand-in library shows inside its host: a framed label with
// the library's name, so that a screenshot shows where the page lies.
#include "platform/ui/wnd.h"

#include <QString>

namespace lib_standins {

class CStandInWindow : public ui::CWnd {
public:
    explicit CStandInWindow(QString title) : m_title(std::move(title)) {}
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    QString m_title;
};

}  // namespace lib_standins
