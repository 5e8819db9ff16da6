#pragma once
// A top-level window for the canvases and lists under test, recording the
// mouse messages and commands they send or post to it, and pictures for
// them.
#include "platform/ui/wnd.h"
#include "platform/win/pump_wait.h"

#include <QImage>
#include <QPainter>

#include <vector>

namespace hollin_test {

class CanvasHost : public ui::CWnd {
public:
    struct Message {
        ui::UINT msg;
        ui::WPARAM wParam;
        ui::LPARAM lParam;
    };
    explicit CanvasHost(int width = 500, int height = 400) {
        Create("host", ui::WS_OVERLAPPED | ui::WS_VISIBLE, ui::RECT{0, 0, width, height}, nullptr, 0);
    }
    ~CanvasHost() override { DestroyWindow(); }

    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override {
        if (msg == ui::WM_LBUTTONDOWN || msg == ui::WM_LBUTTONDBLCLK || msg == ui::WM_LBUTTONUP ||
            msg == ui::WM_COMMAND)
            messages.push_back({msg, wParam, lParam});
        return ui::CWnd::WindowProc(msg, wParam, lParam);
    }
    std::vector<Message> Of(ui::UINT msg) const {
        std::vector<Message> out;
        for (const Message& m : messages)
            if (m.msg == msg) out.push_back(m);
        return out;
    }
    // Waits (pumping) for a posted message.
    bool WaitFor(ui::UINT msg) {
        return win::PumpWaitFor([&] { return !Of(msg).empty(); }, 5000) != 0;
    }

    std::vector<Message> messages;
};

// A picture of four coloured quarters: blue, red / yellow, green.
inline QImage Quarters(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height / 2, QColor(0, 0, 255));
    p.fillRect(width / 2, 0, width - width / 2, height / 2, QColor(255, 0, 0));
    p.fillRect(0, height / 2, width / 2, height - height / 2, QColor(255, 255, 0));
    p.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, QColor(0, 160, 0));
    return image;
}

inline ui::LPARAM At(int x, int y) { return ui::MAKELPARAM(static_cast<ui::WORD>(x), static_cast<ui::WORD>(y)); }

}  // namespace hollin_test
