#pragma once
// The shared dialog controls: skin buttons, the range slider, flat combo
// boxes and edits, the grid list, and the month calendar beside them.
#include "common/controls/calendar.h"
#include "common/controls/ex_slider_ctrl.h"
#include "common/controls/flat_edit.h"
#include "common/controls/grid_list.h"
#include "common/controls/skin_button.h"

#include <QTemporaryDir>

namespace gallery {

class CControlsDialog : public ui::CDialog {
public:
    CControlsDialog();
    ui::BOOL OnInitDialog() override;
    // The calendar as a modeless popup next to the dialog.
    ui::BOOL ShowCalendar();

    CDibImage m_strip;
    CSkinButton m_play, m_check, m_disabled, m_radio1, m_radio2;
    ui::CStatic m_sliderCaption;
    CExSliderCtrl m_slider;
    CExtFComboBox m_combo, m_comboOff;
    CExtFlatEdit m_edit, m_readOnly;
    CExtGridList m_grid;
    CCalendar m_calendar;

private:
    QTemporaryDir m_dir;
};

// A strip of five 32 x 32 state images: disabled, normal, pressed, hover,
// focused.
QImage SkinStripPicture();

}  // namespace gallery
