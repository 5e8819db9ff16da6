/*
 * Wraps one frame-rate page in a dialog with a title, OK and Cancel. The kind picks the page class
 * in the constructor, so the setters can hand their pointers on before any window exists.
 * `OnInitDialog` makes the page's window and the buttons, then loads each channel's row against
 * the budget read through `aux`; the setters must therefore be called before the dialog opens. OK
 * saves the page's records before the dialog ends.
 */
#include "libs/sallow/setup_dlg_frame_rate.h"

#include "common/setup_pages/frame_rate_titles.h"

#include <cstring>

namespace sallow {

namespace {

// By kind.
constexpr setup_pages::FrameRateTitle kTitles[] = {
    setup_pages::kTitleNetworkStream, setup_pages::kTitleNormal, setup_pages::kTitleMotion,
    setup_pages::kTitleSensor,        setup_pages::kTitleText,   setup_pages::kTitleInstantPanic,
    setup_pages::kTitleCamera,
};

constexpr int kPageLeft = 3, kPageTop = 5;
constexpr int kButtonWidth = 90, kButtonHeight = 26;

bool EventKind(int kind) { return kind == FRAMERATE_MOTION || kind == FRAMERATE_SENSOR || kind == FRAMERATE_TEXT; }

}  // namespace

CSetupDlgFrameRate::CSetupDlgFrameRate(int kind, ui::CWnd* parent) : CTindraPage(IDD, parent), m_nKind(kind) {
    if (kind == FRAMERATE_STREAM) m_page = std::make_unique<CSetupFrameRatePageStream>();
    else m_page = std::make_unique<CSetupFrameRatePageRecord>(EventKind(kind));
    // The 44 below the page is a gap of 9, the button height of 26 and a margin of 9; it must
    // follow changes to the button row.
    SetInitialSize(kPageLeft + CSetupFrameRatePage::kWidth + 3, kPageTop + CSetupFrameRatePage::kHeight + 44);
}

CSetupDlgFrameRate::~CSetupDlgFrameRate() {
    // The page goes while the dialog's window, its parent, still exists.
    m_page.reset();
    DestroyWindow();
}

void CSetupDlgFrameRate::SetBlock(QD_SETUP_DATA* setupBlock) {
    CTindraPage::SetBlock(setupBlock);
    m_page->SetBlock(setupBlock);
}

void CSetupDlgFrameRate::SetData(uint8_t* counts) {
    CTindraPage::SetData(counts);
    m_page->SetData(counts);
}

void* CSetupDlgFrameRate::SetAux(void* pointer) {
    CTindraPage::SetAux(pointer);
    m_page->SetAux(pointer);
    return pointer;
}

void CSetupDlgFrameRate::SaveData() { m_page->SaveData(); }

// `aux` must point at the recording budget in the block; the streaming budget lies a fixed
// distance behind it. The bytes are copied, so the pointer needs no alignment. Without `aux` the
// budget is 0.
uint32_t CSetupDlgFrameRate::Budget() const {
    if (!aux) return 0;
    uint32_t budget;
    const size_t at = m_nKind == FRAMERATE_STREAM ? kStreamBudgetBehindBudget : 0;
    std::memcpy(&budget, static_cast<const uint8_t*>(aux) + at, sizeof budget);
    return budget;
}

ui::BOOL CSetupDlgFrameRate::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    const int width = CSetupFrameRatePage::kWidth, height = CSetupFrameRatePage::kHeight;
    m_page->CreateChild(this, win::RECT{kPageLeft, kPageTop, kPageLeft + width, kPageTop + height},
                        m_page->GetTemplateId());
    // Guards the index into `kTitles`: a kind outside the table gets an empty title.
    const bool known = m_nKind >= 0 && m_nKind < static_cast<int>(std::size(kTitles));
    SetWindowText(
        known ? LangText(setup_pages::kFrameRateTitleSection, kTitles[m_nKind].key, kTitles[m_nKind].defaultText)
              : QString());
    // Both buttons are aligned to the page's right edge: Cancel takes the last 90 units, OK runs
    // from 188 to 98 before the edge, leaving 8 between them.
    const int top = kPageTop + height + 9, right = kPageLeft + width;
    const win::DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    m_ok.Create(LangText(u"SETUP_CAMERA", u"ID_CAMERA_FRAMERATE_OK", u""), child | ui::BS_DEFPUSHBUTTON,
                win::RECT{right - 2 * kButtonWidth - 8, top, right - kButtonWidth - 8, top + kButtonHeight}, this,
                ui::IDOK);
    m_cancel.Create(LangText(u"SETUP_CAMERA", u"ID_CAMERA_FRAMERATE_CANCEL", u""), child | ui::BS_PUSHBUTTON,
                    win::RECT{right - kButtonWidth, top, right, top + kButtonHeight}, this, ui::IDCANCEL);
    const uint32_t budget = Budget();
    for (int r = 0; r < static_cast<int>(m_page->Channels()); ++r) m_page->LoadRow(r, budget);
    m_bInitialized = true;
    return TRUE;
}

// Saved first, while the page and its edited rows are still there. Cancel does not come through
// here, so the block keeps its old records.
void CSetupDlgFrameRate::OnOK() {
    SaveData();
    CTindraPage::OnOK();
}

}  // namespace sallow
