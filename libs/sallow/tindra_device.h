#pragma once
// CTindraDevice: page 1, per camera its name (8 characters) and the audio
// input that records with it; an audio input records with one camera at a
// time. The template's IP-camera, storage and ATM/POS controls only show
// their captions.
#include "libs/sallow/page_controls.h"
#include "libs/sallow/tindra_page.h"

#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"

namespace sallow {

class CTindraDevice : public CTindraPage {
public:
    enum : win::UINT {
        IDC_CAMERA_LIST = 3237,
        IDC_CAMERA_NAME = 5016,
        IDC_AUDIO_LIST = 5018,
    };
    static constexpr int kNameLimit = 8;

    CTindraDevice();

    ui::BOOL OnInitDialog() override;

    // Takes the camera and audio counts and fills the lists again.
    void SetData(uint8_t* counts) override;
    // The current camera's name and audio input into the controls.
    void LoadData() override;
    // Shows the audio setting again; the name is stored as it is typed.
    void SaveData() override;

    int CurrentCamera() const { return m_nCurrentCamera; }
    uint32_t Channels() const { return channels; }
    uint32_t AudioInputs() const { return audioInputs; }

protected:
    bool OnControlCommand(win::UINT id, win::WORD code) override;

private:
    void FillLists();
    void ShowAudio();
    void OnAudioChanged();
    bool HasCamera() const {
        return block && m_nCurrentCamera >= 0 && static_cast<uint32_t>(m_nCurrentCamera) < channels;
    }

    uint32_t channels = 16;
    uint32_t audioInputs = 4;
    int m_nCurrentCamera = 0;
    CPageControls m_fixed;
    CExtFComboBox m_cameraList;
    CExtFlatEdit m_name;
    CExtFComboBox m_audioList;
};

}  // namespace sallow
