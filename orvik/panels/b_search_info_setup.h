#pragma once
// CBSearchInfoSetup ("Backup Data Info"): asks for one backup set's name
// (at most 15 characters; read-only when an existing set is edited) and its
// folder, which only the browse button fills. OK is enabled while both are
// given.
//
//   CBSearchInfoSetup dlg(host, this, name, path);
//   dlg.SetEditMode();
//   if (dlg.DoModal() == ui::IDOK) use(dlg.GetName(), dlg.GetPath());
#include <QString>

#include "common/controls/flat_edit.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"

namespace orvik {

class IPanelHost;

class CBSearchInfoSetup : public ui::CDialog {
public:
    enum : ui::UINT {
        IDD = 3514,
        IDC_NAME = 3515,
        IDC_PATH = 3539,
        IDC_BROWSE = 3538,
        IDC_NAME_LABEL = 3276,
        IDC_PATH_LABEL = 3277,
    };
    static constexpr int kNameLimit = 15;

    enum : ui::UINT { MODE_ADD = 0, MODE_EDIT = 1 };

    // A new set.
    CBSearchInfoSetup(IPanelHost& host, ui::CWnd* owner);
    // An existing set; SetEditMode follows.
    CBSearchInfoSetup(IPanelHost& host, ui::CWnd* owner, const QString& name, const QString& path);
    ~CBSearchInfoSetup() override;

    void SetEditMode() { m_nMode = MODE_EDIT; }
    ui::UINT GetMode() const { return m_nMode; }
    const QString& GetName() const { return m_strName; }
    const QString& GetPath() const { return m_strPath; }

    ui::BOOL OnInitDialog() override;
    void OnOK() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

    void OnNameChanged();
    void OnBrowse();

    CExtFlatEdit& GetNameEdit() { return m_editName; }
    ui::CEdit& GetPathEdit() { return m_editPath; }
    ui::CButton& GetOkButton() { return m_btnOk; }

private:
    QString Text(const char16_t* key, const char16_t* defaultText) const;
    void UpdateOkButton();

    IPanelHost& m_host;
    ui::UINT m_nMode = MODE_ADD;
    CExtFlatEdit m_editName;
    ui::CEdit m_editPath;
    ui::CButton m_btnOk;
    ui::CButton m_btnCancel;
    ui::CButton m_btnBrowse;
    ui::CStatic m_labelName;
    ui::CStatic m_labelPath;
    QString m_strName;
    QString m_strPath;
};

}  // namespace orvik
