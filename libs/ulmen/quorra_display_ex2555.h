#pragma once
// Page 2, "Display" (dialog 3018). Channel by channel it edits the
// composition source (model types 3 and 4), the PTZ connection (block 3),
// the motion detection settings with the motion area drawn over the
// channel's live picture (block 10), and shows the video adjustment values
// read-only (block 2); for the whole recorder the sequence dwell times
// (block 7) and the on-screen display options (block 6). Block 1 gives the
// channel names. Switching channels stores the channel left into the
// working copies; applying writes all six blocks when any of them changed.
//
// Channels that an IP camera feeds (model type 5, firmware 3601 on) show
// their PTZ, video and motion controls disabled. All-IP recorders (model
// types 7 and 9) have no PTZ, video adjustment or motion area here.
#include "libs/ulmen/composition_sources.h"
#include "libs/ulmen/library_context.h"
#include "libs/ulmen/page_blocks.h"
#include "libs/ulmen/setup_block_table.h"
#include "libs/ulmen/ulmen_page.h"

#include "common/controls/dvr_check_box.h"
#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "common/setup_pages/motion_area_wnd.h"
#include "common/setup_pages/ptz_protocol_file.h"
#include "platform/ui/button.h"
#include "platform/ui/gdi_objects.h"

#include <array>
#include <memory>
#include <vector>

namespace ulmen {

// The motion grid of a recorder: on model types 3 and 4, 24 stored rows of
// 30 cells of which cells 1..29 show, 12 x 12 pixels over 348 x 288; else
// the stored columns x rows over 330 x 270 (cells of 330 / columns x
// 270 / rows pixels), or 22 x 15 (22 x 18 on 625-line video) when the
// stored pair is unusable: fewer than one or more columns than 330, rows
// outside 1..270, or more than 720 cells.
setup_pages::MotionLayout DisplayMotionLayout(const CLibraryContext& context, uint32_t storedColumns,
                                              uint32_t storedRows);
// Our marker bitmap (3001): 100 x 100, 5-pixel stripes of near-black and
// green from the top, OR-combined onto the marked cells.
QImage MakeDisplayMarkerBitmap();

class CQuorraDisplayEx2555 : public CUlmenPage {
public:
    enum : win::UINT {
        IDC_DISPLAY_BOX = 3500,
        IDC_CHANNEL_LABEL,
        IDC_CHANNEL,
        IDC_COMPOSITION_BOX,
        IDC_COMPOSITION_NAME_LABEL,
        IDC_COMPOSITION_NAME,
        IDC_PTZ_BOX,
        IDC_PORT_LABEL,
        IDC_PORT,
        IDC_CONTROL_ID_LABEL,
        IDC_CONTROL_ID,
        IDC_PROTOCOL_LABEL,
        IDC_PROTOCOL,
        IDC_COAXIAL_PROTOCOL,
        IDC_BAUD_LABEL,
        IDC_BAUD,
        IDC_VIDEO_BOX,
        IDC_BRIGHTNESS_LABEL,
        IDC_BRIGHTNESS,
        IDC_CONTRAST_LABEL,
        IDC_CONTRAST,
        IDC_COLOR_LABEL,
        IDC_COLOR,
        IDC_SATURATION_LABEL,
        IDC_SATURATION,
        IDC_MOTION_BOX,
        IDC_PICTURE,
        IDC_SHOW_GRID,
        IDC_SELECT_ALL,
        IDC_CLEAR_ALL,
        IDC_SENSITIVITY_LABEL,
        IDC_SENSITIVITY,
        IDC_RELAY_LABEL,
        IDC_RELAY,
        IDC_PRESET_LABEL,
        IDC_PRESET,
        IDC_SEQUENCE_BOX,
        IDC_MAIN_DWELL_LABEL,
        IDC_MAIN_DWELL,
        IDC_SPOT_DWELL_LABEL,
        IDC_SPOT_DWELL,
        IDC_OSD_BOX,
        IDC_OSD_NAME,
        IDC_OSD_STATUS,
        IDC_OSD_FPS,
        IDC_OSD_SPOT_NAME,
        IDC_FONT_SIZE_LABEL,
        IDC_FONT_SIZE,
        IDC_POSITION_LABEL,
        IDC_POSITION,
    };

    // The blocks of the page, in the order they are written back.
    static constexpr uint32_t kBlockChannels = SETUP_BLOCK_CHANNELS;
    static constexpr uint32_t kBlockPtz = 3;
    static constexpr uint32_t kBlockMotion = 10;
    static constexpr uint32_t kBlockVideoAdjust = 2;
    static constexpr uint32_t kBlockSequence = 7;
    static constexpr uint32_t kBlockOsd = 6;

    // Fields, as offsets in the whole block (head included); per-channel
    // fields are arrays of 24 u32 from these offsets.
    static constexpr size_t kBrightnessAt = kSetupBlockHeadSize + 68;  // block 2
    static constexpr size_t kContrastAt = kSetupBlockHeadSize + 164;
    static constexpr size_t kColorAt = kSetupBlockHeadSize + 260;
    static constexpr size_t kColorExtendedAt = kSetupBlockHeadSize + 356;
    static constexpr size_t kSaturationAt = kSetupBlockHeadSize + 452;
    static constexpr size_t kPortAt = kSetupBlockHeadSize + 68;  // block 3
    static constexpr size_t kControlIdAt = kSetupBlockHeadSize + 164;
    static constexpr size_t kProtocolAt = kSetupBlockHeadSize + 260;
    static constexpr size_t kBaudAt = kSetupBlockHeadSize + 356;
    static constexpr size_t kOsdNameAt = kSetupBlockHeadSize + 72;  // block 6
    static constexpr size_t kOsdStatusAt = kSetupBlockHeadSize + 76;
    static constexpr size_t kOsdFontSizeAt = kSetupBlockHeadSize + 84;
    static constexpr size_t kOsdPositionAt = kSetupBlockHeadSize + 88;
    static constexpr size_t kOsdFpsAt = kSetupBlockHeadSize + 100;
    static constexpr size_t kOsdSpotNameAt = kSetupBlockHeadSize + 104;
    static constexpr size_t kMainDwellAt = kSetupBlockHeadSize + 68;  // block 7
    static constexpr size_t kSpotDwellAt = kSetupBlockHeadSize + 72;
    static constexpr size_t kCompositionAt = kSetupBlockHeadSize + 92;
    static constexpr size_t kSensitivityAt = kSetupBlockHeadSize + 68;  // block 10
    static constexpr size_t kRelayAt = kSetupBlockHeadSize + 164;
    static constexpr size_t kPresetAt = kSetupBlockHeadSize + 260;
    static constexpr size_t kMotionCellsAt = kSetupBlockHeadSize + 356;   // 1,440 bytes
    static constexpr size_t kGridColumnsAt = kSetupBlockHeadSize + 1796;  // u32, always little-endian
    static constexpr size_t kGridRowsAt = kSetupBlockHeadSize + 1800;

    // The port entry of the coaxial cable (model type 5).
    static constexpr int kCoaxialPort = 3;
    static constexpr int kDwellCodes = 11;

    explicit CQuorraDisplayEx2555(CUlmenApp& app);
    ~CQuorraDisplayEx2555() override;

    void LoadPageData() override;
    void InitPageControls() override;
    void ShowFirstItem() override { LoadChannel(); }
    int ApplyPage() override;
    void OnPreviewReady(win::WPARAM camera, win::LPARAM state) override;
    ui::BOOL OnInitDialog() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    // The controls from and into the working copies, for the current channel.
    void LoadChannel();
    void SaveChannel();

    int CurrentChannel() const { return m_nChannel; }
    // The channel's controls follow an IP camera's (and are disabled).
    bool IpFed(int channel) const;
    const CPageBlocks& Blocks() const { return m_blocks; }
    setup_pages::CMotionAreaWnd& MotionArea() { return m_area; }
    const setup_pages::CProtocolList& ProtocolList() const { return m_protocols; }

private:
    bool CompositionFlag() const;
    bool AllChannelsFlag() const;
    bool FpsFlag() const;
    bool SpotNameFlag() const;
    bool OsdLayoutShown() const;
    bool ExtendedVideo() const;
    uint32_t ChannelListCount() const;
    // The sensitivity list has a choice above "None".
    bool MotionMarking() const;

    void CreateControls();
    void SetTexts();
    void LayOutVideoAdjust();
    void FillChannelNames(CExtFComboBox& list, const std::vector<uint32_t>& channels);
    std::u16string ChannelName(uint32_t channel) const;

    void LoadComposition(int channel);
    void SaveComposition(int channel);
    void LoadPtzAndVideo(int channel, bool ipFed);
    void LoadMotion(int channel, bool ipFed);
    void PlaceMotionArea();
    void SavePtz(int channel);
    void SaveMotion(int channel);

    void OnChannelChanged();
    // The coaxial port hides the protocol list behind "PELCO_C" and has no
    // control ID or baud rate.
    void ApplyPortRule();

    CPageBlocks m_blocks;
    setup_pages::CPtzProtocolFile m_ptzFile;
    setup_pages::CProtocolList m_protocols;
    int m_nChannel = 0;
    // The composition list of the current channel, and the protocol the
    // channel's list showed when it was loaded.
    std::unique_ptr<CCompositionChoices> m_composition;
    int m_nShownProtocol = -1;
    ui::CFont m_captionFont;

    std::vector<std::unique_ptr<ui::CWnd>> m_fixed;  // group boxes and labels
    CExtFComboBox m_channel;
    CExtFComboBox m_compositionName;
    CExtFComboBox m_port;
    CExtFComboBox m_controlId;
    CExtFComboBox m_protocol;
    CExtFComboBox m_coaxialProtocol;
    CExtFComboBox m_baud;
    std::array<CExtFlatEdit, 4> m_video;  // brightness, contrast, colour, saturation
    setup_pages::CMotionAreaWnd m_area;
    CDvrCheckBox m_showGrid;
    ui::CButton m_selectAll;
    ui::CButton m_clearAll;
    CExtFComboBox m_sensitivity;
    CExtFComboBox m_relay;
    CExtFlatEdit m_preset;
    CExtFComboBox m_mainDwell;
    CExtFComboBox m_spotDwell;
    CDvrCheckBox m_osdName;
    CDvrCheckBox m_osdStatus;
    CDvrCheckBox m_osdFps;
    CDvrCheckBox m_osdSpotName;
    CExtFComboBox m_fontSize;
    CExtFComboBox m_position;
};

}  // namespace ulmen
