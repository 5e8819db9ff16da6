#pragma once
// CTindraUser: page 5, the recorder's fixed users (admin, user1..user3 and
// the log-out state LOGOUT): password, automatic log-out time, the cameras
// each may watch and three rights. Every change goes into the working block
// at once; SaveData writes nothing.
#include "libs/sallow/page_controls.h"
#include "libs/sallow/tindra_page.h"

#include "common/controls/dvr_check_box.h"
#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"

#include <array>

namespace sallow {

class CTindraUser : public CTindraPage {
public:
    enum : win::UINT {
        IDC_USER_LIST = 3208,
        IDC_USER_NAME = 3238,
        IDC_PASSWORD = 3235,
        IDC_AUTO_LOGOUT = 3236,
        IDC_CHANNEL_FIRST = 3166,  // "Ch 01" .. "Ch 16": 3166..3181
        IDC_CHANNEL_ALL = 3163,
        IDC_SETUP_RIGHT = 3155,
        IDC_SEARCH_PLAY = 3156,
        IDC_EXPORT_BACKUP = 3157,
        IDC_PTZ_RIGHT = 3158,
        IDC_MAIN_CHANNEL_LABEL = 3161,
        IDC_AUTO_LOGOUT_LABEL = 3233,
    };
    // The entries of the user list (item data = slot of the block).
    enum : int { USER_ADMIN = 0, USER_LOGOUT = 4, USER_COUNT = 5 };
    static constexpr int kPasswordLimit = 20;

    CTindraUser();

    ui::BOOL OnInitDialog() override;

    // Takes the camera count.
    void SetData(uint8_t* counts) override;
    void LoadData() override;

    // Shows user `k` (0..4) in the controls.
    void ShowUser(int k);
    // The user the controls show: the selected entry's item data, -1 for none.
    int CurrentUser() const;
    uint32_t Channels() const { return channels; }

protected:
    bool OnControlCommand(win::UINT id, win::WORD code) override;

private:
    USER_SETUP* CurrentRecord();

    uint32_t channels = 0;
    CPageControls m_fixed;
    CExtFComboBox m_userList;
    CExtFlatEdit m_userName;
    CExtFlatEdit m_password;
    CExtFComboBox m_autoLogout;
    std::array<CDvrCheckBox, 16> m_channelBoxes;
    CDvrCheckBox m_channelAll;
    CDvrCheckBox m_setupRight;
    CDvrCheckBox m_searchPlay;
    CDvrCheckBox m_exportBackup;
    CDvrCheckBox m_ptzRight;
};

}  // namespace sallow
