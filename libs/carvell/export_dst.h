#pragma once
// The DST dialog (template 30001): for a start in the hour that repeats when
// daylight time ends, whether the user means the hour with daylight time
// ("DST on", answer 0) or without ("DST off", answer 1, the default).
#include <string>

#include "imports/yarrik/config_file_io.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"

namespace carvell {

class CExportDST : public ui::CDialog {
public:
    enum : win::UINT { IDD = 30001, IDC_DST_CHOICE = 2508 };
    enum : int { DST_ON = 0, DST_OFF = 1 };

    CExportDST(ui::CWnd* parent, const std::u16string& languageFile);

    win::BOOL OnInitDialog() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    int GetAnswer() const { return m_nAnswer; }

private:
    CConfigFileIO m_texts;
    ui::CComboBox m_choice;
    ui::CButton m_ok;
    int m_nAnswer = DST_OFF;
};

}  // namespace carvell
