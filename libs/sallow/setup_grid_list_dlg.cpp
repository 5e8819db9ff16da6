/*
 * Hosts three grid pages in one dialog and lets them work on a shared buffer, m_copy, instead of
 * the caller's area. SetAux fills the buffer and hands its address to each page, while aux keeps
 * pointing at the real area. OnInitDialog creates the page windows and loads them if aux is set,
 * so the setters come before the dialog opens. OnOK goes through SaveData, the one place that
 * writes the buffer back.
 */
#include "libs/sallow/setup_grid_list_dlg.h"

#include <cstring>

namespace sallow {

using win::RECT;

namespace {

constexpr int kMargin = 8, kTabHeight = 26, kButtonWidth = 90, kButtonHeight = 26;
// 8 + 26 + 4 = 38: the margin, the tab strip and a gap above the pages.
constexpr int kPageTop = kMargin + kTabHeight + 4;
constexpr int kWidth = CEventGridPage::kWidth + 2 * kMargin;
// The last 20 are split evenly: the buttons start 10 below the page and end 10 above the bottom.
constexpr int kHeight = kPageTop + CEventGridPage::kHeight + kButtonHeight + 20;

struct TabTitle {
    const char16_t* section;
    const char16_t* key;
};
// Indexed by Tab, so the order must follow the enum.
constexpr TabTitle kTabTitles[CSetupGridListDlg::TAB_COUNT] = {
    {u"SETUP_SYSTEM", u"ID_SYSTEM_BUZZER_SENSOR"},
    {u"SETUP_NETWORK", u"ID_NETWORK_NOTI_LOSS"},
    {u"EVENT_SEARCH", u"ID_EVENT_TYPE_MOTION"},
};

}  // namespace

CSetupGridListDlg::CSetupGridListDlg(ui::CWnd* parent) : CTindraPage(IDD, parent) {
    // Created here rather than in OnInitDialog because the setters forward to the pages before any
    // window exists.
    m_pages[TAB_SENSOR] = std::make_unique<CSensorDlg>();
    m_pages[TAB_VIDEO_LOSS] = std::make_unique<CVideoLossDlg>();
    m_pages[TAB_MOTION] = std::make_unique<CMotionDlg>();
    SetInitialSize(kWidth, kHeight);
}

CSetupGridListDlg::~CSetupGridListDlg() {
    // The pages go first, while the dialog's window that parents theirs still exists.
    for (auto& page : m_pages) page.reset();
    DestroyWindow();
}

void CSetupGridListDlg::SetBlock(QD_SETUP_DATA* setupBlock) {
    CTindraPage::SetBlock(setupBlock);
    for (auto& page : m_pages) page->SetBlock(setupBlock);
}

void CSetupGridListDlg::SetData(uint8_t* counts) {
    CTindraPage::SetData(counts);
    for (auto& page : m_pages) page->SetData(counts);
}

void* CSetupGridListDlg::SetAux(void* pointer) {
    CTindraPage::SetAux(pointer);
    if (pointer) std::memcpy(&m_copy, pointer, sizeof m_copy);
    // A null pointer leaves m_copy as it was and takes the buffer away from the pages too.
    for (auto& page : m_pages) page->SetAux(pointer ? &m_copy : nullptr);
    return pointer;
}

void CSetupGridListDlg::LoadData() {
    for (auto& page : m_pages) page->LoadData();
}

void CSetupGridListDlg::SaveData() {
    if (aux) std::memcpy(aux, &m_copy, sizeof m_copy);
    for (auto& page : m_pages) page->SaveData();
}

ui::BOOL CSetupGridListDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    SetWindowText(LangText(u"TK1581_SETUP", u"ID_EVENT_EVENTCONFIG", u"Event Config"));
    m_pages[TAB_SENSOR]->SetBlock(block);
    m_tabs.Create(ui::WS_CHILD | ui::WS_VISIBLE, RECT{kMargin, kMargin, kWidth - kMargin, kMargin + kTabHeight}, this,
                  IDC_TABS);
    m_tabs.SetExpandingTabs(TRUE);
    for (int t = 0; t < TAB_COUNT; ++t) m_tabs.InsertItem(t, LangText(kTabTitles[t].section, kTabTitles[t].key, u""));
    const RECT pageRect{kMargin, kPageTop, kMargin + CEventGridPage::kWidth, kPageTop + CEventGridPage::kHeight};
    // All pages get the same rectangle; ShowTab keeps one of them visible.
    for (auto& page : m_pages) page->CreateChild(this, pageRect, page->GetTemplateId());
    m_tabs.onChanged = [this](int tab) { ShowTab(tab); };
    m_tabs.SetCurSel(TAB_SENSOR);
    const int top = kPageTop + CEventGridPage::kHeight + 10, right = kWidth - kMargin;
    const win::DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    m_ok.Create(LangText(u"SETUP_CAMERA", u"ID_CAMERA_FRAMERATE_OK", u"OK"), child | ui::BS_DEFPUSHBUTTON,
                RECT{right - 2 * kButtonWidth - 8, top, right - kButtonWidth - 8, top + kButtonHeight}, this, ui::IDOK);
    m_cancel.Create(LangText(u"SETUP_CAMERA", u"ID_CAMERA_FRAMERATE_CANCEL", u"Cancel"), child | ui::BS_PUSHBUTTON,
                    RECT{right - kButtonWidth, top, right, top + kButtonHeight}, this, ui::IDCANCEL);
    if (aux) LoadData();
    ShowTab(TAB_SENSOR);
    // Until this is set ShowTab only switches visibility, as the pages were loaded together above.
    m_bInitialized = true;
    return TRUE;
}

void CSetupGridListDlg::ShowTab(int tab) {
    // A tab outside the range, such as -1, hides every page and loads none.
    for (int t = 0; t < TAB_COUNT; ++t) m_pages[t]->ShowWindow(t == tab ? ui::SW_SHOW : ui::SW_HIDE);
    // The duration is shared by the tabs: a page shows what the others chose.
    if (tab >= 0 && tab < TAB_COUNT && m_bInitialized) m_pages[tab]->LoadData();
}

void CSetupGridListDlg::OnOK() {
    SaveData();
    CTindraPage::OnOK();
}

}  // namespace sallow
