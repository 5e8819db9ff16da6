// The Device page over the working block: the camera and audio lists from
// the counts, the camera name, and one camera per audio input.
#include "libs/sallow/tests/sallow_fixture.h"

#include "libs/sallow/tindra_device.h"

namespace {

using namespace sallow;
using namespace sallow_test;
using D = CTindraDevice;

// Shortcuts to the Device page's controls. They look the page up in the current frame at each
// call, so they work only between Open and Delete.
class TindraDeviceTest : public SallowFixture {
protected:
    CTindraDevice& Page() { return *dynamic_cast<CTindraDevice*>(App().Frame()->Page(PAGE_DEVICE)); }
    ui::CComboBox& Cameras() { return Combo(PAGE_DEVICE, D::IDC_CAMERA_LIST); }
    ui::CComboBox& Audio() { return Combo(PAGE_DEVICE, D::IDC_AUDIO_LIST); }
    ui::CEdit& Name() { return Edit(PAGE_DEVICE, D::IDC_CAMERA_NAME); }
    // "(none)" means that no entry is selected at all. It differs from "NONE", the list's own last
    // entry, which stands for audio switched off.
    QString ShownAudio() {
        return Audio().GetCurSel() < 0 ? QString("(none)") : Audio().GetLBText(Audio().GetCurSel());
    }
    std::vector<QString> Entries(ui::CComboBox& combo) {
        std::vector<QString> texts;
        for (int i = 0; i < combo.GetCount(); ++i) texts.push_back(combo.GetLBText(i));
        return texts;
    }
};

TEST_F(TindraDeviceTest, ListsFollowTheCounts) {
    struct Case {
        const char* block;
        uint32_t cameras;
        std::vector<QString> audio;
    } cases[] = {
        {"qd-16", 16, {"1", "2", "3", "4", "NONE"}},
        {"qd-8", 8, {"1", "2", "NONE"}},
        {"qd-kv57", 4, {"1", "NONE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        Open(c.block, PAGE_DEVICE);
        ASSERT_EQ(Cameras().GetCount(), static_cast<int>(c.cameras));
        EXPECT_EQ(Cameras().GetLBText(0), "CH 1");
        EXPECT_EQ(Cameras().GetLBText(static_cast<int>(c.cameras) - 1), QString("CH %1").arg(c.cameras));
        EXPECT_EQ(Cameras().GetCurSel(), 0);
        EXPECT_EQ(Entries(Audio()), c.audio);
        // Each entry carries its zero-based index: with four inputs "1" carries 0, "4" carries 3
        // and "NONE" carries 4, the input count.
        for (int i = 0; i < Audio().GetCount(); ++i) EXPECT_EQ(Audio().GetItemData(i), static_cast<win::DWORD_PTR>(i));
        EXPECT_EQ(Name().GetWindowText(), "CAM1");
        EXPECT_EQ(ShownAudio(), "1");
        EXPECT_EQ(Delete(), 0);
        // Opening the page and filling its lists must not alter the block.
        EXPECT_EQ(out, Input());
    }
}

TEST_F(TindraDeviceTest, TheNameTakesEightCharactersWithoutInputMethod) {
    Open("qd-16", PAGE_DEVICE);
    EXPECT_EQ(Name().GetLimitText(), 8u);
    EXPECT_FALSE(Name().IsImeEnabled());
    Cameras().ChooseItem(5);
    EXPECT_EQ(Page().CurrentCamera(), 5);
    EXPECT_EQ(Name().GetWindowText(), "CAM6");
    // Exactly eight characters, the longest name the limit allows. It must reach camera 6 and
    // leave its neighbour's name alone.
    Name().SetWindowText("BACKDOOR");
    EXPECT_EQ(std::u16string(Working().cameras[5].name), u"BACKDOOR");
    EXPECT_EQ(std::u16string(Working().cameras[4].name), u"CAM5");
    EXPECT_EQ(Delete(), 1);
}

TEST_F(TindraDeviceTest, AnAudioInputRecordsWithOneCameraOnly) {
    // Camera 1 records input 2; the others have none.
    Open("qd-16", PAGE_DEVICE, [](QD_SETUP_DATA& b) {
        // Clears every camera first, so that input 2 has a single known owner. Inputs are stored
        // from zero, so a stored 1 is shown as "2".
        for (CAMERA_SETUP& cam : b.cameras) cam.audioOn = 0, cam.audioInput = 0;
        b.cameras[0].audioOn = 1;
        b.cameras[0].audioInput = 1;
    });
    EXPECT_EQ(ShownAudio(), "2");
    Cameras().ChooseItem(2);
    EXPECT_EQ(ShownAudio(), "NONE");
    // Choosing an input that another camera holds moves it: camera 3 gets it, and camera 1 is
    // switched off with its input reset to 0.
    Choose(Audio(), "2");
    EXPECT_EQ(Working().cameras[2].audioOn, 1u);
    EXPECT_EQ(Working().cameras[2].audioInput, 1u);
    EXPECT_EQ(Working().cameras[0].audioOn, 0u);
    EXPECT_EQ(Working().cameras[0].audioInput, 0u);
    Cameras().ChooseItem(0);
    // Camera 1 now stores input 0, which would read as "1", but its audio is off and so "NONE" is
    // shown.
    EXPECT_EQ(ShownAudio(), "NONE");
    Cameras().ChooseItem(2);
    EXPECT_EQ(ShownAudio(), "2");
    // "NONE" switches the camera's audio off.
    Choose(Audio(), "NONE");
    EXPECT_EQ(Working().cameras[2].audioOn, 0u);
    EXPECT_EQ(Working().cameras[2].audioInput, 0u);
    EXPECT_EQ(Delete(), 1);
}

TEST_F(TindraDeviceTest, BadCountsInputsAndNamesStayInsideTheBlock) {
    Open("qd-16", PAGE_DEVICE, [](QD_SETUP_DATA& b) {
        // Both counts are limited to 16 when the page reads them, so the lists cannot run past the
        // block's arrays.
        b.channelCount = 40;
        b.audioCount = 0xFFFFFFFF;
        b.cameras[0].audioInput = 99;  // on, but no such input
        // Fills the name to its last character and leaves no terminator, so reading has to stop at
        // the array's end, after 256 characters.
        std::fill(std::begin(b.cameras[1].name), std::end(b.cameras[1].name), u'N');
    });
    EXPECT_EQ(Page().Channels(), 16u);
    EXPECT_EQ(Page().AudioInputs(), 16u);
    // Input 99 matches no entry, so nothing is selected, not even "NONE".
    EXPECT_EQ(ShownAudio(), "(none)");
    Cameras().ChooseItem(1);
    EXPECT_EQ(Name().GetWindowText(), QString(256, 'N'));
    EXPECT_EQ(Delete(), 0);
    // The limits apply only to what the page shows; the odd values themselves go back to the host
    // unchanged.
    EXPECT_EQ(out, Input());
}

}  // namespace
