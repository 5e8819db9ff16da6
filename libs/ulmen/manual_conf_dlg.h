#pragma once
// The IP camera registration dialog of the Device page (dialog 3340): the
// user enters a camera's address, HTTP port, user name and password; "Add"
// has the host ask the recorder to verify them with the driver chosen on
// the page (WM_SETUP_IPCAM_VERIFY), and the recorder's answer, handed on by
// the page, shows the camera's model and MAC address and "O" (accepted),
// "X" (refused login) or "XX" (failed). A camera the recorder accepted is
// handed back to the page when the dialog closes: it posts
// WM_IPCAM_REGISTRATION_DONE with wParam 1, the texts that were verified
// and the camera's record in its IPCAM_REGISTRATION block.
//
// States: 0 editable with "Add" following the four fields, 1 waiting for
// the answer (fields read-only, "Add" disabled, for at most 10 s on timer
// 3000), 2 editable with "Add" enabled (after a refusal or no answer). Only
// an answer in state 1 counts; editing a field withdraws an acceptance.
#include "libs/ulmen/ipcam_ex_data.h"
#include "libs/ulmen/popup_dlg.h"

#include "common/controls/flat_edit.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ulmen {

class CUlmenApp;

// Posted to the page when the dialog closes: wParam 1 when a verified
// camera waits in the dialog's block, else 0; lParam 0.
constexpr win::UINT WM_IPCAM_REGISTRATION_DONE = 2030;

// The camera drivers as the Device page offers them.
enum IpCamDriver : uint32_t {
    IPCAM_DRIVER_NONE = 0,
    IPCAM_DRIVER_ZRX = 1,  // the maker's own cameras
    IPCAM_DRIVER_AXIS = 2,
    IPCAM_DRIVER_ONVIF = 3,
};
// Block 30 keeps ONVIF as 4 on recorders that take ipcamexsetup.dat, and
// the verification request names it so.
constexpr uint32_t kIpCamStoredOnvif = 4;
// "ZRX", "AXIS", "ONVIF"; empty for any other value.
QString IpCamDriverName(uint32_t driver);

constexpr size_t kRegistrationAddressSize = 52;
constexpr size_t kRegistrationPortSize = 8;
constexpr size_t kRegistrationUserSize = 52;
constexpr size_t kRegistrationPasswordSize = 64;

struct IPCAM_REGISTRATION {
    uint32_t dwDriver;  // the page's driver: 1 ZRX, 2 AXIS, 3 ONVIF
    char16_t szAddress[kRegistrationAddressSize];
    char16_t szHttpPort[kRegistrationPortSize];
    char16_t szUser[kRegistrationUserSize];
    char16_t szPassword[kRegistrationPasswordSize];
    IPCAM_EX_RECORD camera;  // as the recorder reported it
};
static_assert(sizeof(IPCAM_REGISTRATION) == 1868);
static_assert(offsetof(IPCAM_REGISTRATION, szHttpPort) == 108 && offsetof(IPCAM_REGISTRATION, camera) == 356);

class CManualConfDlg : public CPopupDlg {
public:
    enum : win::UINT {
        IDD = 3340,
        IDC_ADDRESS = 3284,
        IDC_PASSWORD = 3298,
        IDC_MAC = 3299,
        IDC_ADDRESS_LABEL = 3339,
        IDC_PORT_LABEL = 3340,
        IDC_DRIVER_LABEL = 3341,
        IDC_USER_LABEL = 3342,
        IDC_PASSWORD_LABEL = 3343,
        IDC_MODEL_LABEL = 3344,
        IDC_MAC_LABEL = 3345,
        IDC_VERIFY_LABEL = 3346,
        IDC_HTTP_PORT = 3347,
        IDC_DRIVER = 3348,
        IDC_RESULT = 3349,
        IDC_MODEL = 3350,
        IDC_USER = 3351,
        IDC_ADD = 3352,
        IDC_CLOSE = 3353,
    };
    enum State : int { STATE_EDITABLE = 0, STATE_WAITING = 1, STATE_RETRY = 2 };
    static constexpr win::UINT_PTR kVerifyTimer = 3000;
    static constexpr win::UINT kVerifyTimeoutMs = 10000;

    CManualConfDlg(CUlmenApp& app, ui::CWnd* parent);
    ~CManualConfDlg() override;

    void SetRegistration(const IPCAM_REGISTRATION& registration);
    void GetRegistration(IPCAM_REGISTRATION* registration) const;
    void SetNotifyWindow(win::HWND receiver) { SetReceiver(receiver); }

    // The host's reply block, read once; always 0. Ignored unless the
    // dialog waits for an answer.
    int OnVerifyReply(win::WPARAM block);

    int GetState() const { return m_nState; }
    bool Accepted() const { return m_bAccepted; }
    // The driver number the request names: ONVIF as 4.
    uint32_t RequestDriver() const { return m_nRequestDriver; }

    ui::BOOL OnInitDialog() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    // Return does not close the dialog; Esc and "Close" hand it back.
    void OnOK() override {}
    void OnCancel() override;

private:
    // The four fields the user fills, in request order.
    enum Field : size_t { FIELD_ADDRESS, FIELD_PORT, FIELD_USER, FIELD_PASSWORD, FIELD_COUNT };

    void CreateControls();
    void SetTexts();
    void SetState(int state);
    void OnFieldChanged(Field field);
    // The HTTP port edit keeps a number below 65536: a larger one brings the
    // last such text back.
    void HoldPortToRange();
    void OnAdd();
    void OnTimeout();
    void Wipe();

    CUlmenApp& m_app;
    IPCAM_REGISTRATION m_registration{};
    int m_nState = -1;
    uint32_t m_nRequestDriver = 0;
    std::array<bool, FIELD_COUNT> m_filled{};
    bool m_bAccepted = false;
    bool m_bRestoringPort = false;
    QString m_lastValidPort;
    // The texts of the request in flight: what an acceptance registers.
    std::array<std::u16string, FIELD_COUNT> m_sent;

    std::array<ui::CStatic, 8> m_labels;
    std::array<CExtFlatEdit, FIELD_COUNT> m_fields;
    CExtFlatEdit m_driver;
    CExtFlatEdit m_model;
    CExtFlatEdit m_mac;
    CExtFlatEdit m_result;
    ui::CButton m_add;
    ui::CButton m_close;
};

}  // namespace ulmen
