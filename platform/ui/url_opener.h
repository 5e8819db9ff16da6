#pragma once
// Web pages open in the user's browser through one replaceable opener, so
// that tests see the addresses without a browser starting.
#include "platform/win/zr_export.h"

#include <QUrl>

#include <vector>

namespace ui {

class ZR_EXPORT IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    // True when the page was handed to a browser.
    virtual bool OpenUrl(const QUrl& url) = 0;
};

// The opener in use (the desktop's browser unless replaced).
ZR_EXPORT IUrlOpener& GetUrlOpener();
// Null restores the desktop's opener; returns the one replaced.
ZR_EXPORT IUrlOpener* SetUrlOpener(IUrlOpener* opener);
// Through the opener in use. GUI thread only.
ZR_EXPORT bool OpenUrl(const QUrl& url);

// The opener tests install: records every address and answers `opens`.
class ZR_EXPORT CTestUrlOpener : public IUrlOpener {
public:
    CTestUrlOpener();
    ~CTestUrlOpener() override;  // puts the previous opener back
    bool OpenUrl(const QUrl& url) override;

    bool opens = true;
    std::vector<QUrl> urls;

private:
    IUrlOpener* m_previous;
};

}  // namespace ui
