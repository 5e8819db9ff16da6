#pragma once
// The window a hosted library's double shows inside its host: a framed label
// with the library's name, so that a screenshot shows where the page lies.
#include "platform/ui/wnd.h"

#include <QString>

namespace hosted_doubles {

class CLabelledWindow : public ui::CWnd {
public:
    explicit CLabelledWindow(QString title) : m_title(std::move(title)) {}
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    QString m_title;
};

}  // namespace hosted_doubles
