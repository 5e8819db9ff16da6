#pragma once
// CSetupGridListDlg (215): the modal "Event Config" dialog of the Event
// page. Three tabs (sensors, video loss, motion) edit a private copy of the
// block's 684-byte event area (its auxiliary pointer); OK writes the copy
// back, Cancel drops it.
#include "libs/sallow/event_grid_pages.h"

#include "platform/ui/button.h"
#include "platform/ui/tab_ctrl.h"

#include <array>
#include <functional>
#include <memory>

namespace sallow {

class CSetupGridListDlg : public CTindraPage {
public:
    enum : win::UINT { IDD = 215, IDC_TABS = 1001 };
    enum Tab : int { TAB_SENSOR, TAB_VIDEO_LOSS, TAB_MOTION, TAB_COUNT };

    explicit CSetupGridListDlg(ui::CWnd* parent);
    ~CSetupGridListDlg() override;

    void SetBlock(QD_SETUP_DATA* setupBlock) override;
    void SetData(uint8_t* counts) override;
    // Copies the area into the private copy, which the pages edit.
    void* SetAux(void* pointer) override;
    void LoadData() override;
    // The copy back into the area.
    void SaveData() override;

    ui::BOOL OnInitDialog() override;
    void OnOK() override;

    CEventGridPage& Page(int tab) { return *m_pages[static_cast<size_t>(tab)]; }
    ui::CTabCtrl& Tabs() { return m_tabs; }
    const EVENT_AREA& Copy() const { return m_copy; }

private:
    // Shows the page of the chosen tab, loaded from the copy.
    class CTabs : public ui::CTabCtrl {
    public:
        std::function<void(int)> onChanged;

    protected:
        void OnSelChanged(int, int newIndex) override {
            if (onChanged) onChanged(newIndex);
        }
    };
    void ShowTab(int tab);

    std::array<std::unique_ptr<CEventGridPage>, TAB_COUNT> m_pages;
    EVENT_AREA m_copy{};
    CTabs m_tabs;
    ui::CButton m_ok;
    ui::CButton m_cancel;
};

}  // namespace sallow
