#pragma once
// CSallowDlg: the frame (dialog 18000), a child of the host's setup area. A
// static control of the pages' size, kept centred in the frame, is the
// parent of the six pages; one page shows at a time. The frame hands the
// page operations to every page in index order, keeps the popup a page
// registered, and passes a page's preview request on to the host.
#include "libs/sallow/sallow_pages.h"

#include "platform/ui/static_ctrl.h"

#include <array>
#include <memory>

namespace sallow {

class CSallowDlg : public CTindraPage {
public:
    enum : win::UINT { IDD = 18000, IDC_PAGE_AREA = 1000 };

    // Makes the six page objects (no windows yet) with `makePage`.
    explicit CSallowDlg(const PageMaker& makePage);
    ~CSallowDlg() override;

    // Makes the window in `parent` at `rect`; its initialisation makes the
    // pages, hidden. FALSE when the window was not made.
    ui::BOOL CreateIn(ui::CWnd* parent, const win::RECT& rect);
    ui::BOOL OnInitDialog() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    // Stored here, then handed to every page whose window exists.
    void SetBlock(QD_SETUP_DATA* setupBlock) override;
    void SetData(uint8_t* counts) override;
    void* SetAux(void* pointer) override;
    void SaveData() override;
    void LoadData() override;
    // Loads page `index` and shows it, hiding the other five.
    void OnSwitch(int index, int arg) override;

    // Sends WM_CLOSE to the registered popup when it is visible; forgets it.
    void ClosePopup();

    CTindraPage* Page(int index) const;
    ui::CWnd& PageArea() { return m_pageArea; }
    win::HWND RegisteredPopup() const { return m_hPopup; }

    // Where preview requests go (the host's notify window).
    win::HWND notifyWnd = 0;

private:
    template <class Fn>
    void ForEachPage(Fn fn);
    void CentrePageArea();

    std::array<std::unique_ptr<CTindraPage>, PAGE_COUNT> m_pages;
    ui::CStatic m_pageArea;
    win::HWND m_hPopup = 0;
};

}  // namespace sallow
