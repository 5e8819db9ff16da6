#pragma once
// The site setup dialog (11003): one site's group, name, system type,
// address, port, user ID and password. The caller presets the fields and
// reads them back after OK.
#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "orvik/core/language_text.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

namespace orvik {

class CGroupListStore;

class CSiteSetupDlg : public ui::CDialog {
public:
    enum : win::UINT {
        IDD = 11003,
        IDC_GROUP = 2506,
        IDC_TYPE = 2507,
        IDC_NAME = 1004,
        IDC_ADDRESS = 1005,
        IDC_PORT = 1007,
        IDC_USER = 1001,
        IDC_PASSWORD = 1009,
    };
    static constexpr int kSystemTypes = 4;
    // The combo's text and the default port of a system type.
    static const char16_t* SystemTypeText(int type);
    static const char16_t* DefaultPort(int type);

    CSiteSetupDlg(ui::CWnd* parent, int groupIndex, const CGroupListStore& groups, CLanguageText& text);

    ui::BOOL OnInitDialog() override;
    void OnOK() override;
    // The chosen group's name as the group list holds it; "None" when no
    // group was chosen.
    QString GetGroupName() const;

    QString m_strName, m_strAddress, m_strPort = "9001", m_strUserID, m_strPassword;
    int m_nSystemType = 0;
    int m_nGroupIndex;

protected:
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    QString Text(const char16_t* section, const char16_t* key, const char16_t* defaultText = u"");
    void Label(ui::CStatic& label, const QString& text, int y, win::UINT id);

    const CGroupListStore& m_groups;
    CLanguageText& m_text;
    bool m_bNamePreset = false;
    QString m_strGroupName;
    ui::CStatic m_labels[7];
    CExtFComboBox m_group, m_type;
    CExtFlatEdit m_name, m_address, m_port, m_user, m_password;
    ui::CButton m_ok, m_cancel;
};

}  // namespace orvik
