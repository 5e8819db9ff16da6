#pragma once
// The decoders' configuration sheet: a modal property sheet captioned
// "Video Decoder Configuration" or "Audio Decoder Configuration" that holds
// the plug-in's one page, "About", with the sheet's own OK, Cancel and Apply
// buttons. Nothing on it can be changed, so Apply stays disabled.
#include "filters/common/about_page.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/static_ctrl.h"
#include "platform/ui/tab_ctrl.h"

#include <memory>

namespace zr_filters {

constexpr ui::UINT IDD_CONFIGURATION_SHEET = 102;
constexpr ui::UINT IDC_SHEET_TABS = 0x3020;
constexpr ui::UINT IDC_SHEET_APPLY = 0x3021;
constexpr ui::UINT IDC_ABOUT_TEXT = 1000;
constexpr ui::UINT IDC_ABOUT_ICON = 1001;

// The page's text and icon, placed in the dialog units of its font.
class CAboutPage : public ui::CDialog {
public:
    CAboutPage(const tagAboutPage& page, const ui::CFont& font);
    // In pixels, from the page's dialog units.
    win::RECT PixelRect(int x, int y, int width, int height) const;
    win::SIZE PixelSize() const;
    win::BOOL OnInitDialog() override;

private:
    const tagAboutPage& m_page;
    const ui::CFont& m_font;
    int m_baseX = 6, m_baseY = 13;  // the font's dialog base units
    ui::CStatic m_text;
    ui::CStatic m_icon;
    ui::CBitmap m_iconPicture;
};

class CConfigurationSheet : public ui::CDialog {
public:
    explicit CConfigurationSheet(const tagAboutPage& page, ui::CWnd* parent = nullptr);
    win::BOOL OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

    ui::CTabCtrl& Tabs() { return m_tabs; }
    CAboutPage& Page() { return m_about; }
    ui::CButton& ApplyButton() { return m_apply; }

private:
    struct SheetLayout {
        win::RECT tabs, page, buttons[3];  // OK, Cancel, Apply
        win::SIZE size;
    };
    SheetLayout Layout() const;

    const tagAboutPage& m_page;
    ui::CFont m_font;
    CAboutPage m_about;
    ui::CTabCtrl m_tabs;
    ui::CButton m_ok, m_cancel, m_apply;
};

// The caption of the sheet of a page.
const char* SheetCaption(const tagAboutPage& page);

// Shows the sheet modally over `parent` (null: the desktop); 1 when it was
// closed with OK, 0 otherwise.
int ShowConfigurationSheet(const tagAboutPage& page, ui::CWnd* parent = nullptr);

}  // namespace zr_filters
