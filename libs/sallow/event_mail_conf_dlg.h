#pragma once
// CEventMailConfDlg (3201): the recorder's e-mail notification, a modal
// dialog of the Event page over the working block's mail fields (its
// auxiliary pointer is the block's `mailOn`). OK writes the boxes into the
// block, a port outside 1..65535 keeping the stored one after a message;
// Cancel writes nothing. While "Notification" is off the boxes are
// read-only; the second and third recipients always are. The password
// lies in the block as the recorder keeps it (clear text): its box is
// masked and the text goes nowhere else.
#include "libs/sallow/tindra_page.h"

#include "common/controls/dvr_check_box.h"
#include "common/controls/flat_edit.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

#include <array>

namespace sallow {

class CEventMailConfDlg : public CTindraPage {
public:
    enum : win::UINT {
        IDD = 3201,
        IDC_NOTIFICATION = 3245,
        IDC_TLS = 3246,
        IDC_SERVER = 3254,
        IDC_PORT = 3255,
        IDC_USER = 3256,
        IDC_PASSWORD = 3257,
        IDC_SENDER = 3264,
        IDC_RECIPIENT_FIRST = 3258,  // 3258..3260
    };
    static constexpr int kRecipients = 3;

    explicit CEventMailConfDlg(ui::CWnd* parent);
    ~CEventMailConfDlg() override;

    ui::BOOL OnInitDialog() override;
    void LoadData() override;
    void SaveData() override;
    void OnOK() override;

protected:
    bool OnControlCommand(win::UINT id, win::WORD code) override;

private:
    // The block the mail fields belong to, reached from the auxiliary
    // pointer; null without one.
    QD_SETUP_DATA* MailBlock() const;
    void UpdateEnabling();

    CDvrCheckBox m_notification;
    CDvrCheckBox m_tls;
    CExtFlatEdit m_server;
    CExtFlatEdit m_port;
    CExtFlatEdit m_user;
    CExtFlatEdit m_password;
    CExtFlatEdit m_sender;
    std::array<CExtFlatEdit, kRecipients> m_recipients;
    std::array<ui::CStatic, 8> m_labels;
    ui::CButton m_ok;
    ui::CButton m_cancel;
};

}  // namespace sallow
