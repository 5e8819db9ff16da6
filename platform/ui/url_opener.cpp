#include "platform/ui/url_opener.h"

#include <QDesktopServices>

namespace ui {

namespace {

class DesktopUrlOpener final : public IUrlOpener {
public:
    bool OpenUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

DesktopUrlOpener g_desktop;
IUrlOpener* g_opener = &g_desktop;

}  // namespace

IUrlOpener& GetUrlOpener() { return *g_opener; }

IUrlOpener* SetUrlOpener(IUrlOpener* opener) {
    IUrlOpener* previous = g_opener;
    g_opener = opener ? opener : &g_desktop;
    return previous;
}

bool OpenUrl(const QUrl& url) { return g_opener->OpenUrl(url); }

CTestUrlOpener::CTestUrlOpener() : m_previous(SetUrlOpener(this)) {}

CTestUrlOpener::~CTestUrlOpener() { SetUrlOpener(m_previous == this ? nullptr : m_previous); }

bool CTestUrlOpener::OpenUrl(const QUrl& url) {
    urls.push_back(url);
    return opens;
}

}  // namespace ui
