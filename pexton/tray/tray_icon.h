#pragma once
// The tray program's notification-area icon: adds, changes and removes one
// icon on the platform's tray, and turns a left click, a left double click
// or a right click on it into the program's popup menu (menu 138), whose
// commands go to the window that owns the icon.
//
// Each click reaches the owner window as its callback message, posted with
// the icon's identifier in wParam and the mouse message (WM_LBUTTONUP,
// WM_LBUTTONDBLCLK, WM_RBUTTONUP, WM_MBUTTONUP) in lParam; the window hands
// it back to OnTrayNotification.
#include "platform/ui/tray_icon.h"
#include "platform/ui/wnd.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace pexton {

// What the menu needs of the icon's owner (the core).
class ITrayIconOwner {
public:
    virtual ~ITrayIconOwner() = default;
    // The language text SECTION/KEY.
    virtual QString MenuText(const char* section, const char* key) const = 0;
    virtual uint32_t GetLanguageIndex() const = 0;
};

// Makes the platform's icon; null when there is no tray.
using TrayIconFactory = std::function<std::unique_ptr<ui::ITrayIcon>()>;

// The longest tooltip; a longer text is cut (never inside a character).
constexpr int kMaxTooltipLength = 127;

class CTrayIcon {
public:
    explicit CTrayIcon(TrayIconFactory factory = TrayIconFactory());
    virtual ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    // Adds the icon for `window`. The tooltip argument is not used: the tip
    // stays empty until SetTooltipText. FALSE (no icon) without a live
    // window or without a tray.
    virtual win::BOOL Create(ui::CWnd* window, win::UINT callbackMessage, const QString& tooltip, const QImage& icon,
                             win::UINT id, ITrayIconOwner* owner);
    // The program's icon `resourceId`, when the icon was added.
    win::BOOL SetIcon(win::UINT resourceId);
    win::BOOL SetTooltipText(const QString& text);
    void RemoveIcon();
    // wParam: the icon's identifier; lParam: the mouse message. 0 for
    // another icon, else 1.
    virtual win::LRESULT OnTrayNotification(win::WPARAM wParam, win::LPARAM lParam);

    bool IsCreated() const { return m_bCreated; }
    const QString& GetTooltipText() const { return m_tip; }

    // The tray menu with the owner's texts and its language checked: the
    // first submenu of menu 138 (what a click shows).
    static void BuildMenu(ui::CMenu& menu, const ITrayIconOwner* owner);

private:
    void OnClick(ui::ITrayIcon::Click click);

    TrayIconFactory m_factory;
    ITrayIconOwner* m_pOwner = nullptr;
    bool m_bCreated = false;
    std::unique_ptr<ui::ITrayIcon> m_icon;
    win::HWND m_hWnd = 0;
    win::UINT m_nId = 0;
    win::UINT m_nCallbackMessage = 0;
    QImage m_image;
    QString m_tip;
};

}  // namespace pexton
