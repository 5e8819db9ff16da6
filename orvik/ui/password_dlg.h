#pragma once
// The start-up prompt (11001) for the client password, run before the main
// window exists, with the "Auto Connection" choice the main window reads.
// The typed text is checked against config.ini's stored (or the
// installation's default) password and wiped; the dialog never holds the
// stored password.
#include <string>

#include "common/controls/flat_edit.h"
#include "imports/brindor/ini_file_read.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

namespace orvik {

class CPasswordDlg : public ui::CDialog {
public:
    enum : win::UINT { IDD = 11001, IDC_PASSWORD = 11000, IDC_AUTO_CONNECT = 11002, IDC_LABEL = 11003 };
    static constexpr int kMaxTyped = 8;
    static constexpr int kMaxRead = 15;
    static constexpr size_t kMinLength = 6;

    // configFile: config.ini of the working folder unless given.
    explicit CPasswordDlg(std::string configFile = {});

    ui::BOOL OnInitDialog() override;
    void OnOK() override;

    // After OK: 1 when "Auto Connection" was ticked.
    int m_nAutoConnect = 0;

private:
    QString Text(const char16_t* section, const char16_t* key, const char16_t* defaultText);
    // Widens the label, the fields and the dialog where the texts need it.
    void FitTexts(const QString& label, const QString& autoConnect);

    std::string m_strConfigFile;
    CIniFileRead m_reader;
    ui::CStatic m_label;
    CExtFlatEdit m_edit;
    ui::CButton m_autoConnect, m_ok, m_cancel;
};

// Overwrites and empties a typed secret.
void WipeTypedText(QString& text);
void WipeTypedText(std::u16string& text);

}  // namespace orvik
