#pragma once
// The mail notification dialog of the Event page (dialog 3127): whether the
// recorder mails its events, the SMTP server, port, account and TLS, three
// recipients, and on newer firmware the sender and the JPEG attachment. A
// pop-up on its own copy of setup.cfg block 18 that posts WM_MAILCONF_CLOSED
// when it closes.
//
// The SMTP password stays enciphered in the dialog's block: the edit shows
// the deciphered text, and OK enciphers what the edit then holds (an
// untouched password, or an empty edit over a field that cannot be
// deciphered, keeps its stored bytes).
#include "libs/ulmen/block_popup_dlg.h"
#include "libs/ulmen/setup_block_table.h"

#include "common/controls/dvr_check_box.h"
#include "common/controls/flat_edit.h"
#include "common/setup_pages/setup_password.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

#include <array>
#include <cstdint>
#include <string>

namespace ulmen {

class CUlmenApp;

constexpr win::UINT WM_MAILCONF_CLOSED = 2025;

// Block 18, MAIL_SETUP (offsets in the whole block, head included).
constexpr uint32_t SETUP_BLOCK_MAIL = 18;
constexpr size_t kMailBlockSize = 652;
constexpr size_t kMailTextSize = 52;
constexpr size_t kMailPasswordSize = 64;
constexpr size_t kMailAddressCount = 3;
constexpr size_t kMailNotifyEnableAt = kSetupBlockHeadSize + 68;         // u32, 1 on
constexpr size_t kMailSmtpPortAt = kSetupBlockHeadSize + 72;             // u32, 1..65535
constexpr size_t kMailSmtpServerAt = kSetupBlockHeadSize + 76;           // char[52], ANSI
constexpr size_t kMailSmtpUserAt = kSetupBlockHeadSize + 128;            // char[52], ANSI
constexpr size_t kMailSmtpPasswordAt = kSetupBlockHeadSize + 180;        // byte[64], enciphered
constexpr size_t kMailSmtpPasswordLengthAt = kSetupBlockHeadSize + 244;  // u32, 0 = none
constexpr size_t kMailAddressAt = kSetupBlockHeadSize + 248;             // char[52] x 3, ANSI
constexpr size_t kMailTlsEnableAt = kSetupBlockHeadSize + 508;           // u32
constexpr size_t kMailJpegAttachAt = kSetupBlockHeadSize + 512;          // u32
constexpr size_t kMailSenderAt = kSetupBlockHeadSize + 576;              // char[52], ANSI
static_assert(kMailSenderAt + kMailTextSize + 12 == kMailBlockSize);
static_assert(kMailAddressAt + kMailTextSize * kMailAddressCount <= kMailTlsEnableAt);

class CEventMailConfDlg : public CBlockPopupDlg {
public:
    enum : win::UINT {
        IDD = 3127,
        IDC_NOTIFICATION = 3245,
        IDC_TLS = 3246,
        IDC_SERVER_LABEL = 3247,
        IDC_PORT_LABEL = 3248,
        IDC_USER_LABEL = 3249,
        IDC_PASSWORD_LABEL = 3250,
        IDC_ADDRESS_LABEL_FIRST = 3251,  // 3251..3253
        IDC_SERVER = 3254,
        IDC_PORT = 3255,
        IDC_USER = 3256,
        IDC_PASSWORD = 3257,
        IDC_ADDRESS_FIRST = 3258,  // 3258..3260
        IDC_SENDER_LABEL = 3261,
        IDC_SENDER = 3262,
        IDC_JPEG = 3263,
    };

    explicit CEventMailConfDlg(CUlmenApp& app);
    ~CEventMailConfDlg() override { DestroyWindow(); }

    ui::BOOL OnInitDialog() override;
    void ShowData();
    void UpdateEnabling();
    void SaveData() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    bool SenderAllowed() const { return m_bSenderAllowed; }
    bool JpegAllowed() const { return m_bJpegAllowed; }

private:
    // The server rule of UpdateEnabling: port, account and TLS follow
    // whether a server is entered.
    void UpdateServerEnabling();
    void CreateControls();
    void SetTexts();
    // An edit's text into its field, unless the edit still shows `shown`.
    void StoreText(const CExtFlatEdit& edit, const std::u16string& shown, size_t offset);

    setup_pages::CSetupPassword m_password;
    bool m_bSenderAllowed = false;
    bool m_bJpegAllowed = false;
    bool m_bServerPresent = false;

    CDvrCheckBox m_notification;
    CDvrCheckBox m_tls;
    CDvrCheckBox m_jpeg;
    CExtFlatEdit m_server;
    CExtFlatEdit m_port;
    CExtFlatEdit m_user;
    CExtFlatEdit m_passwordEdit;
    std::array<CExtFlatEdit, kMailAddressCount> m_addresses;
    CExtFlatEdit m_sender;
    std::array<ui::CStatic, 9> m_labels;

    // What each text edit showed, to tell an untouched field.
    std::u16string m_shownServer;
    std::u16string m_shownUser;
    std::array<std::u16string, kMailAddressCount> m_shownAddresses;
    std::u16string m_shownSender;
};

}  // namespace ulmen
