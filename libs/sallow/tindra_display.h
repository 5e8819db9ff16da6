#pragma once
// CTindraDisplay: page 2, each camera's PTZ receiver: its address ("Control
// ID", not stored while the protocol is "NONE"), protocol and serial speed.
// The protocol list is the parser's protocol table, the speed codes depend
// on the model. Choosing a camera asks the host to preview it. The video,
// motion, composition, sequence and OSD controls only show their captions.
#include "libs/sallow/page_controls.h"
#include "libs/sallow/tindra_page.h"

#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"

namespace sallow {

class CTindraDisplay : public CTindraPage {
public:
    enum : win::UINT {
        IDC_CAMERA_LIST = 5047,
        IDC_CONTROL_ID = 3073,
        IDC_PROTOCOL = 5025,
        IDC_BAUD_RATE = 5027,
    };
    static constexpr int kControlIdLimit = 4;

    CTindraDisplay();

    ui::BOOL OnInitDialog() override;
    // Fills the protocol and speed lists for the block's model.
    void SetBlock(QD_SETUP_DATA* setupBlock) override;
    // Takes the camera count; camera 0 becomes the current one.
    void SetData(uint8_t* counts) override;
    void LoadData() override;

    int CurrentCamera() const { return m_nCurrentCamera; }
    uint32_t Channels() const { return channels; }

protected:
    bool OnControlCommand(win::UINT id, win::WORD code) override;

private:
    void FillModelLists();
    void FillCameraList();
    void OnCameraChanged();
    void OnControlIdChanged();
    void StoreChoice(const CExtFComboBox& list, uint32_t& field);
    // Selects the entry whose data word is `value`, none when no entry has it.
    static void SelectByData(CExtFComboBox& list, uint32_t value);
    bool HasCamera() const {
        return block && m_nCurrentCamera >= 0 && static_cast<uint32_t>(m_nCurrentCamera) < channels;
    }

    uint32_t channels = 16;
    int m_nCurrentCamera = 0;
    bool m_bLoading = false;
    CPageControls m_fixed;
    CExtFComboBox m_cameraList;
    CExtFlatEdit m_controlId;
    CExtFComboBox m_protocol;
    CExtFComboBox m_baudRate;
};

}  // namespace sallow
