#include "platform/ui/surface_presenter.h"

#include "platform/media/direct_draw.h"
#include "platform/ui/wnd.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace ui {

namespace {
std::atomic<int> g_screenWidth{0};
std::atomic<int> g_screenHeight{0};
}  // namespace

// The one screen host of the process: the windows that have presenters,
// with their client areas on the screen as last seen on the GUI thread.
class PresenterRegistry : public media::IScreenHost {
public:
    static PresenterRegistry& Get() {
        static PresenterRegistry registry;
        return registry;
    }

    void Add(CSurfacePresenter* presenter, HWND window) {
        bool first;
        {
            std::lock_guard lock(m_mutex);
            first = m_entries.empty();
            m_entries.push_back(Entry{presenter, window, RECT{0, 0, 0, 0}});
        }
        if (first) media::SetScreenHost(this);
    }

    void Remove(CSurfacePresenter* presenter) {
        bool last;
        {
            std::lock_guard lock(m_mutex);
            std::erase_if(m_entries, [presenter](const Entry& e) { return e.presenter == presenter; });
            last = m_entries.empty();
        }
        if (last) media::SetScreenHost(nullptr);
    }

    void SetArea(CSurfacePresenter* presenter, const RECT& area) {
        std::lock_guard lock(m_mutex);
        for (Entry& e : m_entries)
            if (e.presenter == presenter) e.area = area;
    }

    void ScreenSize(int* width, int* height) override {
        *width = g_screenWidth.load();
        *height = g_screenHeight.load();
        if (*width > 0 && *height > 0) return;
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize size = screen ? screen->size() : QSize(1920, 1080);
        *width = size.width();
        *height = size.height();
    }

    bool ClientArea(HWND window, RECT* area) override {
        std::lock_guard lock(m_mutex);
        for (const Entry& e : m_entries) {
            if (e.window == window) {
                *area = e.area;
                return true;
            }
        }
        return false;
    }

    void ScreenChanged() override {
        std::lock_guard lock(m_mutex);
        for (const Entry& e : m_entries) e.presenter->m_buffer.Present();
    }

private:
    struct Entry {
        CSurfacePresenter* presenter;
        HWND window;
        RECT area;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

// Follows moves and resizes of the window and of its top-level window.
class CSurfacePresenter::WindowWatcher : public QObject {
public:
    explicit WindowWatcher(CSurfacePresenter* presenter) : m_presenter(presenter) {}
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show: m_presenter->TrackWindow(); break;
        default: break;
        }
        return false;
    }

private:
    CSurfacePresenter* m_presenter;
};

CSurfacePresenter::CSurfacePresenter(CWnd* window) : m_pWnd(window), m_buffer(window ? window->GetSafeHwnd() : 0) {
    PresenterRegistry::Get().Add(this, window ? window->GetSafeHwnd() : 0);
    if (QWidget* widget = window ? window->GetWidget() : nullptr) {
        m_watcher = new WindowWatcher(this);
        widget->installEventFilter(m_watcher);
        if (widget->window() != widget) widget->window()->installEventFilter(m_watcher);
    }
    TrackWindow();
}

CSurfacePresenter::~CSurfacePresenter() {
    PresenterRegistry::Get().Remove(this);
    delete m_watcher;  // leaves the widgets' filter lists by itself
}

void CSurfacePresenter::SetScreenSize(int width, int height) {
    g_screenWidth = std::max(0, width);
    g_screenHeight = std::max(0, height);
}

void CSurfacePresenter::TrackWindow() {
    if (!m_pWnd || !m_pWnd->IsWindow()) return;
    RECT area{};
    m_pWnd->GetClientRect(&area);
    m_pWnd->ClientToScreen(&area);
    PresenterRegistry::Get().SetArea(this, area);
}

void CSurfacePresenter::Paint(CDC& dc, const std::function<void(CDC&)>& paintOwn) {
    if (!m_pWnd || !m_pWnd->IsWindow()) return;
    TrackWindow();
    RECT client{};
    m_pWnd->GetClientRect(&client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    CBackBuffer::Lock lock(m_buffer);
    CBitmap& bitmap = lock.Prepare(width, height);
    if (bitmap.IsNull()) return;
    {
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        memory.SelectObject(&bitmap);
        if (paintOwn) paintOwn(memory);
        memory.SelectObject(static_cast<CBitmap*>(nullptr));
    }
    QImage& image = bitmap.GetImage();
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    RECT area = client;
    m_pWnd->ClientToScreen(&area);
    media::ComposeScreen(area, reinterpret_cast<uint32_t*>(image.bits()), static_cast<int>(image.bytesPerLine()));
    dc.DrawImage(0, 0, width, height, image, 0, 0, width, height, SRCCOPY);
}

}  // namespace ui
