#pragma once
// The port dialog: the TCP port on which the tray program receives event
// reports. OK hands a port of 1025 to 65535 to the core, which restarts the
// listeners when it changed; any other entry is refused with a message and
// the port stays. Opened modally by the message list window.
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"

#include <QString>

#include <optional>

namespace pexton {

class CMessageListDlg;

class CPortOptionDlg : public ui::CDialog {
public:
    static constexpr uint32_t kMinPort = 1025;
    static constexpr uint32_t kMaxPort = 65535;

    explicit CPortOptionDlg(CMessageListDlg* owner);

    // The whole number an edit holds (blanks around it and a sign allowed),
    // as the dialog exchange reads it; none for any other text.
    static std::optional<int> ParseWholeNumber(const QString& text);

    int GetPort() const { return m_nPort; }

    win::BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CMessageListDlg* m_pOwner;
    int m_nPort = 0;
    ui::CButton m_group;
    ui::CStatic m_label;
    ui::CEdit m_edit;
    ui::CStatic m_range;
    ui::CButton m_ok;
    ui::CButton m_cancel;
};

}  // namespace pexton
