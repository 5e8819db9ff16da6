#pragma once
// The IP camera group of the Device page (block 30): for each IP camera
// slot its driver (none, ZRX, AXIS, ONVIF), stream profiles, model name,
// address, login, ports and RTP transport; on recorders that take
// ipcamexsetup.dat the camera's extended record (model, MAC address, web
// address, profile names) too. From here the user registers a camera
// through the recorder (CManualConfDlg) and opens its web page
// (CWebClientDlg).
//
// Flags fixed when the page loads: two ports (RTSP and HTTP) and profiles
// from firmware 3601 on model types 5 on, or 3602 on types 3 and 4 (else one
// port and a model name); the RTP list from 3604 on type 5 and on all-IP
// recorders; the driver list read and set by item data from 3605 on type 5
// on, where "None" leaves the list once a camera is registered.
#include "libs/ulmen/device_group.h"
#include "libs/ulmen/shown_choices.h"

#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "common/setup_pages/setup_password.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

#include <array>
#include <memory>
#include <optional>

namespace ulmen {

class CManualConfDlg;
class CQuorraDeviceEx2555;
class CWebClientDlg;
struct IPCAM_EX_RECORD;

class CDeviceIpCameraGroup : public CDeviceGroup {
public:
    enum : win::UINT {
        IDC_CHANNEL_LABEL = 3025,
        IDC_IPCAM_BOX = 3026,
        IDC_CAMERA = 3027,
        IDC_DRIVER_LABEL = 3028,
        IDC_DRIVER = 3029,
        IDC_MODEL_LABEL = 3030,
        IDC_PROFILE1 = 3031,
        IDC_MODEL = 3032,
        IDC_ADDRESS_LABEL = 3033,
        IDC_ADDRESS = 3034,
        IDC_USER_LABEL = 3035,
        IDC_USER = 3036,
        IDC_PASSWORD_LABEL = 3037,
        IDC_PASSWORD = 3038,
        IDC_PORT_LABEL = 3039,
        IDC_PORT = 3040,
        IDC_PROFILE1_LABEL = 3041,
        IDC_RTP_MODE = 3042,
        IDC_RTP_MODE_LABEL = 3043,
        IDC_PROFILE2 = 3044,
        IDC_PROFILE2_LABEL = 3045,
        IDC_RTSP_PORT = 3073,
        IDC_HTTP_PORT = 3074,
        IDC_PORT_SLASH = 3329,
        IDC_REGISTRATION = 3338,
        IDC_DELETE = 3339,
        IDC_WEB_CLIENT = 3354,
    };
    static constexpr int kBoxTop = 184;
    static constexpr size_t kModelLimit = 21;
    static constexpr size_t kTextLimit = 50;
    static constexpr size_t kPasswordLimit = 30;
    static constexpr size_t kPortLimit = 5;

    CDeviceIpCameraGroup(CQuorraDeviceEx2555& page, CUlmenApp& app, CPageBlocks& blocks, const DeviceTexts& texts);
    ~CDeviceIpCameraGroup() override;

    void OnLoaded() override;
    void InitControls() override;
    void ShowFirst() override;
    void CloseDialogs() override;
    void Store() override;
    bool OnMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    void OnIpCamVerifyReply(win::WPARAM block) override;

    bool DualPort() const { return m_bDualPort; }
    bool RtpMode() const { return m_bRtpMode; }
    bool DriverByData() const { return m_bDriverByData; }
    int CurrentRecord() const { return m_nRecord; }
    bool PortError() const { return m_bPortError; }
    CManualConfDlg* RegistrationDialog() const { return m_registration.get(); }
    CWebClientDlg* WebClientDialog() const { return m_webClient.get(); }

private:
    void CreateControls(ui::CWnd& page, const QFont& caption) override;
    bool Onvif() const;
    int FirstRecord() const;
    bool ValidRecord(int r) const;
    void FillCameraList();
    void FillDriverList();
    void SetInitialEnabling();
    void SetCaptions();
    void LayoutRows();

    // The driver the list shows (item data or entry), none when it shows nothing.
    std::optional<uint32_t> UiDriver() const;
    // The UI value of a stored driver word (a stored 4 is ONVIF).
    uint32_t DriverOfStored(uint32_t stored) const;
    void SelectDriver(uint32_t driver);
    void AdjustNoneEntry(int r);
    // The record's camera table entry, when the table was loaded.
    const IPCAM_EX_RECORD* LoadedCamera(int r) const;
    uint32_t ProfileCountOf(int r) const;
    QStringList ProfileEntries(std::optional<uint32_t> driver, int r) const;
    // The profile list entry of a stored value, -1 when the driver's list has none.
    int ProfileEntryOf(std::optional<uint32_t> driver, uint32_t stored, int r) const;
    uint32_t ProfileValueOf(std::optional<uint32_t> driver, int entry) const;
    void StoreProfile(size_t at, std::optional<uint32_t> driver, int entry);

    void Refresh(bool keep);
    void UpdateWebClientButton();
    void ShowRecord(int r);
    void CheckPorts();
    void StoreRecord(int r);
    // Stores the edit's port at `at` unless it still shows what was shown.
    void StorePort(const CExtFlatEdit& edit, const QString& shown, size_t at);

    void OnCameraChanged();
    void OnProfileChanged(bool first);
    void OnDelete();
    void OnRegistration();
    void OnRegistrationDone(bool accepted);
    void OnWebClient();
    void OnWebClientChecked(bool reached, win::LPARAM serial);
    // The busy popup hidden; the window shown when the camera answered,
    // else the access failure told and the dialog deleted.
    void FinishWebClient(bool reached);

    CQuorraDeviceEx2555& m_devicePage;
    bool m_bDualPort = false;
    bool m_bRtpMode = false;
    bool m_bDriverByData = false;
    int m_nRecord = 0;
    bool m_bPortError = false;
    setup_pages::CSetupPassword m_password;
    CShownChoices m_choices;
    QString m_shownRtspPort, m_shownHttpPort, m_shownPort;
    std::unique_ptr<CManualConfDlg> m_registration;
    std::unique_ptr<CWebClientDlg> m_webClient;
    bool m_bWebCheckPending = false;

    ui::CButton m_box;
    ui::CStatic m_cameraLabel, m_driverLabel, m_profile1Label, m_modelLabel, m_profile2Label, m_addressLabel,
        m_userLabel, m_passwordLabel, m_portLabel, m_slash, m_rtpLabel;
    CExtFComboBox m_camera, m_driver, m_profile1, m_profile2, m_rtp;
    CExtFlatEdit m_model, m_address, m_user, m_passwordEdit, m_port, m_rtspPort, m_httpPort;
    ui::CButton m_registrationButton, m_deleteButton, m_webClientButton;
};

}  // namespace ulmen
