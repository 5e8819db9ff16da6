// The Device page in a run: the channel list, names, audio and IP enable of
// each channel with their stored values, the storage and ATM/POS groups by
// firmware and model, values outside the lists kept as stored, and saving:
// nothing written without a change, the whole blocks and the camera table
// when something changed.
#include "libs/ulmen/tests/device_page_fixture.h"
#include "libs/ulmen/tests/ulmen_run.h"

#include "libs/ulmen/device_blocks.h"
#include "libs/ulmen/device_serial_group.h"
#include "libs/ulmen/device_storage_group.h"
#include "testing/support/screenshot.h"

namespace {

using namespace ulmen;
using namespace ulmen_test;
using Ch = CDeviceChannelGroup;
using St = CDeviceStorageGroup;
using Se = CDeviceSerialGroup;

// Device description handed to OpenDevice: model 5, firmware 3605, four audio inputs. The tests
// expect channels 0 to 7 to be local and 8 to 15 to be IP channels under it. Tests put stored
// words into cfg first, open the page on them, work the controls as a user would, then compare the
// block image or the saved file with cfg.
constexpr const char* kModelFive = "channels=16,audio=4,video=0,model=5,sensors=16,relays=4,firmware=3605";

// Offset of a channel's name field from the start of block 1. Since the fields lie one after
// another, NameAt(c + 1) is also the end of field c, which the name tests use to cut out a whole
// field with its padding.
size_t NameAt(size_t c) { return kBlock1ChannelNameAt + kChannelNameSize * c; }
// Audio words are four bytes each. The word holds 0 for off, otherwise a source number counted
// from 1, not a list position.
size_t AudioAt(size_t c) { return kBlock1AudioAssignAt + 4 * c; }
size_t IpEnableAt(size_t c) { return kBlock1IpEnableAt + 4 * c; }

// The same mask goes to a model 3 and a model 5 recorder. Only model 3 may rename its last
// entries, so the second case shows that the mask alone does not make a channel read "IP".
TEST_F(DevicePageTest, ChannelListNamesIpChannelsOnModelsThreeAndFour) {
    std::vector<QString> local;
    for (int c = 1; c <= 16; ++c) local.push_back(QString::asprintf("CH %02d", c));
    // Mask 0xC000 has bits 14 and 15 set, so the first fourteen names stay local and the last two
    // are numbered afresh from "IP 01".
    std::vector<QString> hybrid(local.begin(), local.begin() + 14);
    hybrid.insert(hybrid.end(), {"IP 01", "IP 02"});
    struct Case {
        const char* device;
        std::vector<QString> entries;
    } cases[] = {
        {"channels=16,audio=4,model=3,ipmask=0xC000,firmware=3605", hybrid},
        {"channels=16,audio=4,model=5,ipmask=0xC000,firmware=3605", local},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        OpenDevice(c.device);
        EXPECT_EQ(Texts(List(Ch::IDC_CHANNEL)), c.entries);
        EXPECT_EQ(List(Ch::IDC_CHANNEL).GetCurSel(), 0);
    }
}

// Checks three things that vary separately: whether the list has entries, for which channels it
// can be changed, and whether the library's ip_enabled_channels follows the stored words.
TEST_F(DevicePageTest, IpEnableFollowsFirmwareModelAndChannel) {
    // Channels 0 to 7 store 0 and 8 to 15 store 1, so a row whose table is expected to stay all
    // zero proves the stored ones were not copied.
    for (size_t c = 0; c < 16; ++c) cfg.SetU32(SETUP_BLOCK_CHANNELS, IpEnableAt(c), c >= 8 ? 1 : 0);
    struct Case {
        const char* device;
        int entries;
        std::vector<int> switchable;  // channels whose list is enabled
        bool table;                   // the library's table follows block 1
    } cases[] = {
        {kModelFive, 2, {4, 5, 6, 7}, true},
        {"channels=16,audio=4,model=6,firmware=3605", 2, {}, true},
        {"channels=16,audio=4,model=5,firmware=3600", 0, {}, false},
        {"channels=16,audio=4,model=7,firmware=3605", 2, {}, false},
    };
    // The order of the rows matters: the check after the loop reads the page that the last row,
    // model 7, leaves open on channel 15.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        OpenDevice(c.device);
        EXPECT_EQ(List(Ch::IDC_IP_ENABLE).GetCount(), c.entries);
        // Choosing each channel makes the page reload the IP enable list, so enabled state and
        // selection are read per channel and not just for the one shown on opening.
        for (int channel = 0; channel < 16; ++channel) {
            List(Ch::IDC_CHANNEL).ChooseItem(channel);
            const bool on = std::find(c.switchable.begin(), c.switchable.end(), channel) != c.switchable.end();
            EXPECT_EQ(Enabled(Ch::IDC_IP_ENABLE), on) << channel;
            // Rows without a table skip the text check, because on firmware 3600 the list is empty
            // and has no selected entry to read.
            if (c.table) {
                EXPECT_EQ(Selected(Ch::IDC_IP_ENABLE), channel >= 8 ? "ON" : "OFF") << channel;
            }
        }
        for (size_t channel = 0; channel < 16; ++channel)
            EXPECT_EQ(App().ip_enabled_channels[channel], c.table && channel >= 8 ? 1u : 0u) << channel;
    }
    // All-IP recorders show every channel on an IP camera.
    EXPECT_EQ(Selected(Ch::IDC_IP_ENABLE), "ON");
}

// Each row stores a source, checks the entry shown for it, picks another entry and checks the word
// saved. An IP channel of model 5 numbers its source after the inputs: channel 8 gives 4 + (8 - 8)
// + 1 = 5, channel 15 gives 4 + 7 + 1 = 12. A local channel uses its own number plus one, so
// channel 2 stores 3.
TEST_F(DevicePageTest, AudioListsAndTheValuesTheyStore) {
    struct Case {
        const char* device;
        int channel;
        uint32_t stored;
        std::vector<QString> entries;
        // Positions in the list, not stored values: with entries "OFF" and "03", position 1 stands
        // for the stored 3.
        int shown;
        int chosen;
        uint32_t saved;
    } cases[] = {
        // Model 5 with 4 inputs and 8 local channels: an IP channel's audio follows the inputs.
        {kModelFive, 8, 0, {"OFF", "ON"}, 0, 1, 5},
        {kModelFive, 15, 12, {"OFF", "ON"}, 1, 0, 0},
        // A local channel of model 5 takes its own input.
        {kModelFive, 2, 3, {"OFF", "03"}, 1, 0, 0},
        {kModelFive, 2, 0, {"OFF", "03"}, 0, 1, 3},
        // Other models choose any input.
        {"channels=16,audio=4,model=3,firmware=3605", 1, 2, {"OFF", "01", "02", "03", "04"}, 2, 4, 4},
        {"channels=16,audio=4,model=6,firmware=3605", 0, 0, {"OFF", "01", "02", "03", "04"}, 0, 3, 3},
        // All-IP: each camera's own audio.
        {"channels=16,audio=4,model=7,firmware=3605", 3, 0, {"OFF", "ON"}, 0, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " channel " + std::to_string(c.channel));
        // The word has to be in cfg before OpenDevice, since the page takes its working copy from
        // the blocks when it opens.
        cfg.SetU32(SETUP_BLOCK_CHANNELS, AudioAt(static_cast<size_t>(c.channel)), c.stored);
        OpenDevice(c.device);
        List(Ch::IDC_CHANNEL).ChooseItem(c.channel);
        EXPECT_EQ(Texts(List(Ch::IDC_AUDIO)), c.entries);
        EXPECT_EQ(List(Ch::IDC_AUDIO).GetCurSel(), c.shown);
        List(Ch::IDC_AUDIO).ChooseItem(c.chosen);
        // Every row chooses an entry other than the one shown, so leaving must report a change.
        EXPECT_TRUE(Leave());
        EXPECT_EQ(Saved(SETUP_BLOCK_CHANNELS, AudioAt(static_cast<size_t>(c.channel))), c.saved);
        // cfg lives through the whole loop. Clearing the word keeps one row's source from turning
        // up in the next row's recorder.
        cfg.SetU32(SETUP_BLOCK_CHANNELS, AudioAt(static_cast<size_t>(c.channel)), 0);
    }
}

// Tests both sides of the limit: firmware 3597 and 3598, and channel 7 as the last local channel
// against channel 8 as the first IP one. The local channel must stay enabled on both, so a failure
// points to the IP rule alone.
TEST_F(DevicePageTest, AudioOfIpChannelsIsFixedBeforeFirmware3598) {
    struct Case {
        uint32_t firmware;
        bool ipChannelAudio;
    } cases[] = {{3597, false}, {3598, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        OpenDevice("channels=16,audio=4,model=5,firmware=" + std::to_string(c.firmware));
        List(Ch::IDC_CHANNEL).ChooseItem(7);
        EXPECT_TRUE(Enabled(Ch::IDC_AUDIO));
        List(Ch::IDC_CHANNEL).ChooseItem(8);
        EXPECT_EQ(Enabled(Ch::IDC_AUDIO), c.ipChannelAudio);
    }
}

// Switching the camera type changes which audio entries are offered but must not rewrite the
// stored source. Channel 5 holds 6, its own input, shown as "06" before the switch and as "ON"
// after it.
TEST_F(DevicePageTest, SwitchingALocalChannelToAnIpCameraOffersItsAudio) {
    cfg.SetU32(SETUP_BLOCK_CHANNELS, AudioAt(5), 6);
    OpenDevice();
    List(Ch::IDC_CHANNEL).ChooseItem(5);
    EXPECT_EQ(Texts(List(Ch::IDC_AUDIO)), (std::vector<QString>{"OFF", "06"}));
    List(Ch::IDC_IP_ENABLE).ChooseItem(1);
    EXPECT_EQ(Texts(List(Ch::IDC_AUDIO)), (std::vector<QString>{"OFF", "ON"}));
    // Position 1 is "ON": the stored 6 is not zero, so the rebuilt list has to keep audio switched
    // on.
    EXPECT_EQ(List(Ch::IDC_AUDIO).GetCurSel(), 1);
    // The library's table changes at the moment of the choice, before the page is left or applied.
    EXPECT_EQ(App().ip_enabled_channels[5], 1u);
    // Another channel and back: the switch is kept in the working copy.
    List(Ch::IDC_CHANNEL).ChooseItem(6);
    // Returning to channel 5 rebuilds both lists from the working copy; a page that reread the
    // block image here would show "OFF" again.
    List(Ch::IDC_CHANNEL).ChooseItem(5);
    EXPECT_EQ(Selected(Ch::IDC_IP_ENABLE), "ON");
    EXPECT_EQ(Texts(List(Ch::IDC_AUDIO)), (std::vector<QString>{"OFF", "ON"}));
    EXPECT_TRUE(Leave());
    const Bytes block = ImageBlock(SETUP_BLOCK_CHANNELS);
    EXPECT_EQ(U32(block, IpEnableAt(5)), 1u);
    EXPECT_EQ(U32(block, AudioAt(5)), 6u);
    // Words are big-endian here, so going from 0 to 1 touches only the last of the four bytes, at
    // offset + 3. The audio word, and everything else in the block, must be equal to what was
    // loaded.
    EXPECT_EQ(Differences(block, cfg.Block(SETUP_BLOCK_CHANNELS)), (std::vector<size_t>{IpEnableAt(5) + 3}));
}

// The limit counts encoded bytes, not characters. Each of these syllables takes three bytes, so
// seven fill the 21 allowed and the field of 24 still ends in three zero bytes.
TEST_F(DevicePageTest, TheNameTakesAtMostTwentyOneUtf8Bytes) {
    OpenDevice();
    ui::CEdit& name = Edit(Ch::IDC_NAME);
    EXPECT_EQ(name.GetLimitText(), 21u);
    EXPECT_TRUE(name.IsImeEnabled());
    const QString seven = QString::fromUtf8("가나다라마바사");  // 21 bytes
    name.SetWindowText(seven);
    EXPECT_EQ(DevicePage().Channels().AcceptedNameLength(), 21u);
    // An eighth syllable would make 24 bytes. The edit must fall back to the last accepted text as
    // a whole, not cut a syllable in the middle.
    name.SetWindowText(seven + QString::fromUtf8("아"));
    EXPECT_EQ(name.GetWindowText(), seven);
    int start = 0, end = 0;
    name.GetSel(start, end);
    // The caret position counts characters, so it stands at 7 after the seven syllables and not at
    // 21.
    EXPECT_EQ(end, 7);
    List(Ch::IDC_CHANNEL).ChooseItem(1);
    // The accepted length belongs to the channel shown. Channel 1 has no name, so the 21 of
    // channel 0 must not carry over.
    EXPECT_EQ(DevicePage().Channels().AcceptedNameLength(), 0u);
    EXPECT_TRUE(Leave());
    const Bytes block = ImageBlock(SETUP_BLOCK_CHANNELS);
    // Compares the whole field including the padding, so bytes left behind the name would be
    // noticed.
    EXPECT_EQ(std::string(block.begin() + NameAt(0), block.begin() + NameAt(1)),
              std::string("가나다라마바사") + std::string(3, '\0'));
}

// Firmware 3596 stores names in the PC's ANSI code page instead of UTF-8. The code page is fixed
// to CP949 for this scope, so the expected bytes do not depend on the machine running the test.
TEST_F(DevicePageTest, NamesBeforeFirmware3597AreInTheAnsiCodePage) {
    const ScopedAnsiCodePage korean949("CP949");
    cfg.SetBytes(SETUP_BLOCK_CHANNELS, NameAt(1), "\xC7\xD1\xB1\xB9");  // "한국"
    OpenDevice("channels=16,audio=4,model=5,firmware=3596");
    EXPECT_FALSE(Edit(Ch::IDC_NAME).IsImeEnabled());
    List(Ch::IDC_CHANNEL).ChooseItem(1);
    EXPECT_EQ(Edit(Ch::IDC_NAME).GetWindowText(), QString::fromUtf8("한국"));
    // Adding a third syllable forces the name through the encoder: the four stored bytes are
    // followed by two more, and the other 18 of the field's 24 are zero.
    Edit(Ch::IDC_NAME).SetWindowText(QString::fromUtf8("한국어"));
    EXPECT_TRUE(Leave());
    const Bytes block = ImageBlock(SETUP_BLOCK_CHANNELS);
    EXPECT_EQ(std::string(block.begin() + NameAt(1), block.begin() + NameAt(2)),
              std::string("\xC7\xD1\xB1\xB9\xBE\xEE") + std::string(18, '\0'));
}

// Opens the page on values its lists have no entry for and visits the channels that hold them.
// Showing such a value, or passing over it, must not count as a change, or merely looking at the
// page would alter the recorder's settings.
TEST_F(DevicePageTest, StoredValuesTheListsCannotShowStayAsTheyAre) {
    // A name filling its field, one not valid UTF-8, an audio source past the
    // inputs, an IP switch of 7, serial indexes past their lists and stop bits 5.
    cfg.SetBytes(SETUP_BLOCK_CHANNELS, NameAt(0), std::string(kChannelNameSize, 'N'));
    // These bytes are not valid UTF-8, so writing the decoded text back could not reproduce them.
    // The field has to be left alone unless the name is edited.
    cfg.SetBytes(SETUP_BLOCK_CHANNELS, NameAt(1), "\xFF\xFE\x80");
    cfg.SetU32(SETUP_BLOCK_CHANNELS, AudioAt(0), 9);
    cfg.SetU32(SETUP_BLOCK_CHANNELS, IpEnableAt(4), 7);
    for (size_t at : {kSerialBaudRateAt, kSerialParityAt, kSerialInterfaceAt, kSerialCameraAt})
        cfg.SetU32(SETUP_BLOCK_SERIAL_TEXT, at, 9);
    cfg.SetU32(SETUP_BLOCK_SERIAL_TEXT, kSerialStopBitsAt, 5);
    cfg.SetU32(SETUP_BLOCK_STORAGE, kStorageFullWarningAt, 0xFFFFFFFF);
    OpenDevice("channels=16,audio=4,model=3,firmware=3605");
    // The name fills all its bytes and has no terminating zero, so reading must stop at the
    // field's size.
    EXPECT_EQ(Edit(Ch::IDC_NAME).GetWindowText(), QString(kChannelNameSize, 'N'));
    EXPECT_EQ(List(Ch::IDC_AUDIO).GetCurSel(), -1);
    EXPECT_EQ(List(Se::IDC_BAUD_RATE).GetCurSel(), -1);
    // Stop bits differ from the other lists: a value past the end is shown as "2" instead of no
    // selection. The stored 5 must still survive, as the ApplyPage check below proves.
    EXPECT_EQ(Selected(Se::IDC_STOP_BITS), "2");
    EXPECT_EQ(List(St::IDC_FULL_WARNING).GetCurSel(), -1);
    // Each choice makes the page put away the channel it leaves. Going through 1 and 4 and back to
    // 0 exercises that step on the bad name, the odd IP switch and the audio source 9.
    for (int channel : {1, 4, 0}) List(Ch::IDC_CHANNEL).ChooseItem(channel);
    EXPECT_EQ(DevicePage().ApplyPage(), 0);

    // Model 5 keeps the stored IP switch while nobody touches it.
    OpenDevice(kModelFive);
    List(Ch::IDC_CHANNEL).ChooseItem(4);
    EXPECT_EQ(List(Ch::IDC_IP_ENABLE).GetCurSel(), -1);
    // The table receives the stored word as it is, 7, not a value reduced to 0 or 1.
    EXPECT_EQ(App().ip_enabled_channels[4], 7u);
    List(Ch::IDC_CHANNEL).ChooseItem(5);
    EXPECT_FALSE(Leave());
    // Closing is asked to save, yet nothing differs, so no file is reported, no message box comes
    // up and setup.cfg keeps its bytes.
    EXPECT_EQ(Delete(true), SETUP_DELETE_NOTHING);
    EXPECT_TRUE(modal.boxes.empty());
    EXPECT_EQ(testutil::ReadBytes<Bytes>("setup.cfg"), before);
}

// Follows a single audio choice from the page through the block image to setup.cfg, and shows that
// the other blocks written along with it arrive unaltered.
TEST_F(DevicePageTest, OneChangeWritesTheBlocksWithOnlyThatWordDiffering) {
    // Gives two of the blocks recognisable contents. If they were written empty or from a stale
    // copy, the file comparison at the end would show more than one differing byte.
    cfg.SetBytes(SETUP_BLOCK_DEVICE_CARRIED, kSetupBlockHeadSize, "carried as loaded");
    cfg.SetBytes(SETUP_BLOCK_IPCAM, kSetupBlockHeadSize + 644, "192.168.0.9");
    OpenDevice();
    EXPECT_EQ(DevicePage().ApplyPage(), 0);
    EXPECT_EQ(ImageBlock(SETUP_BLOCK_CHANNELS), cfg.Block(SETUP_BLOCK_CHANNELS));
    List(Ch::IDC_CHANNEL).ChooseItem(8);
    List(Ch::IDC_AUDIO).ChooseItem(1);
    EXPECT_EQ(DevicePage().ApplyPage(), 1);
    // Applied: the copies agree again.
    EXPECT_EQ(DevicePage().ApplyPage(), 0);
    // The test applied the page directly, so it sets the changed mark itself before closing with
    // saving.
    App().SetSetupChanged();
    EXPECT_EQ(Delete(true), SETUP_DELETE_SETUP_CFG);
    const Bytes saved = testutil::ReadBytes<Bytes>("setup.cfg");
    // AudioAt counts from the start of the block, so the block's place in the file is added.
    // Choosing "ON" on channel 8 stores 5, and as a big-endian word that changes only its last
    // byte.
    const size_t word = static_cast<size_t>(BlockOffset(before, SETUP_BLOCK_CHANNELS, false)) + AudioAt(8);
    EXPECT_EQ(Differences(before, saved), (std::vector<size_t>{word + 3}));
    EXPECT_EQ(win::LoadBE32(saved.data() + word), 5u);
}

TEST_F(DevicePageTest, TheCameraTableTravelsWithTheBlocks) {
    // The camera file must exist before the page opens, as the page's working table is filled from
    // it.
    testutil::WriteBytes("ipcamexsetup.dat",
                         setup_host::MakeIpCamExSetup({{"IPC-2100", "00:1A:07:00:00:09", "", {"MAIN", "SUB"}, 0}}));
    OpenDevice();
    ASSERT_TRUE(DevicePage().OnvifSupport());
    IPCAM_EX_DATA& table = DevicePage().IpCamExWorking();
    EXPECT_STREQ(table.records[0].szModel, "IPC-2100");
    // Changes the working table directly through the reference, with no control involved.
    // ApplyPage therefore has to notice the difference by itself and carry the table into the
    // store.
    table.records[0].dwSelectProfile = 1;
    EXPECT_EQ(DevicePage().ApplyPage(), 1);
    EXPECT_EQ(App().Store().IpCamExData().records[0].dwSelectProfile, 1u);
    App().SetSetupChanged();
    EXPECT_EQ(Delete(true), SETUP_DELETE_SETUP_AND_IPCAM);
    // Only the camera table changed, so setup.cfg comes out byte for byte as before even though
    // both files are reported.
    EXPECT_EQ(testutil::ReadBytes<Bytes>("setup.cfg"), before);

    // Without ONVIF support the page holds no table.
    OpenDevice("channels=16,audio=4,model=5,firmware=3603");
    EXPECT_FALSE(DevicePage().OnvifSupport());
    EXPECT_EQ(DevicePage().IpCamExWorking().dwLoaded, 0u);
}

// The event partition list gives way to storage saving from firmware 3601. Auto delete has eleven
// fixed choices up to 3601, while 3605 offers 91: "Off" and then one entry for each day from 1 to
// 90.
TEST_F(DevicePageTest, StorageListsFollowTheFirmware) {
    const QString off = Lang(u"SETUP_CONTENTS", u"ID_CONTENTS_OVERWRITE_OFF", u"Off");
    const QString days = Lang(u"SETUP_CONTENTS", u"ID_CONTENTS_DAYS", u"Days");
    struct Case {
        uint32_t firmware;
        int overwriteEntries;
        int partitionEntries;  // 0: storage saving in its place
        QString partitionFirst;
        int autoDeleteEntries;
        QString autoDeleteLast;
    } cases[] = {
        {3596, 4, 11, off, 11, "90 " + days},
        {3600, 4, 12, "0%", 11, "90 " + days},
        {3601, 2, 0, {}, 11, "90 " + days},
        {3605, 2, 0, {}, 91, "90 " + days},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        OpenDevice("channels=16,audio=4,model=5,firmware=" + std::to_string(c.firmware));
        EXPECT_EQ(List(St::IDC_OVERWRITE).GetCount(), c.overwriteEntries);
        // Zero partition entries marks the rows where storage saving is expected, so one number
        // selects both the visibility checks and the branch below.
        const bool saving = c.partitionEntries == 0;
        EXPECT_EQ(Visible(St::IDC_SAVING), saving);
        EXPECT_EQ(Visible(St::IDC_SAVING_LABEL), saving);
        EXPECT_EQ(Visible(St::IDC_PARTITION), !saving);
        EXPECT_EQ(Visible(St::IDC_PARTITION_LABEL), !saving);
        EXPECT_FALSE(Enabled(St::IDC_PARTITION));
        if (!saving) {
            EXPECT_EQ(List(St::IDC_PARTITION).GetCount(), c.partitionEntries);
            EXPECT_EQ(List(St::IDC_PARTITION).GetLBText(0), c.partitionFirst);
        } else {
            // Storage saving takes the event partition's row, its list keeping its size.
            for (auto [saving, partition] : {std::pair{St::IDC_SAVING_LABEL, St::IDC_PARTITION_LABEL},
                                             std::pair{St::IDC_SAVING, St::IDC_PARTITION}}) {
                // Inside this loop the two names are control IDs and not the flag above. Top, left
                // and height must agree; the width is not compared.
                win::RECT savingRect{}, partitionRect{};
                Control<ui::CWnd>(PAGE_DEVICE, saving).GetWindowRect(&savingRect);
                Control<ui::CWnd>(PAGE_DEVICE, partition).GetWindowRect(&partitionRect);
                EXPECT_EQ(savingRect.top, partitionRect.top) << saving;
                EXPECT_EQ(savingRect.left, partitionRect.left) << saving;
                EXPECT_EQ(ui::RectHeight(savingRect), ui::RectHeight(partitionRect)) << saving;
            }
        }
        EXPECT_EQ(List(St::IDC_AUTO_DELETE).GetCount(), c.autoDeleteEntries);
        EXPECT_EQ(List(St::IDC_AUTO_DELETE).GetLBText(c.autoDeleteEntries - 1), c.autoDeleteLast);
        EXPECT_EQ(Texts(List(St::IDC_FULL_WARNING)), (std::vector<QString>{off, "70%", "80%", "90%", "100%"}));
    }
}

// Each row sets the three stored words, checks what is shown, may pick an overwrite entry and
// checks the words after leaving. Saving depends on overwrite: with overwrite off it is disabled,
// reads "OFF" and is stored as 0, even where the recorder held 1 and nobody touched it.
TEST_F(DevicePageTest, StorageFieldsShowAndStore) {
    const QString days = Lang(u"SETUP_CONTENTS", u"ID_CONTENTS_DAYS", u"Days");
    const QString off = Lang(u"SETUP_CONTENTS", u"ID_CONTENTS_OVERWRITE_OFF", u"Off");
    const QString event = Lang(u"SETUP_CONTENTS", u"ID_CONTENTS_OVERWRITE_EVENT", u"Event Partition");
    struct Case {
        const char* name;
        uint32_t firmware;
        // The auto delete number depends on the firmware. On 3605 it is the number of days, so 45
        // shows "45 Days"; on 3601 it is a place in the short list, so 3 shows "5 Days". On 3600 a
        // 20 lies past the list, shows "Off" and is kept.
        uint32_t overwrite, saving, autoDelete;
        QString shownOverwrite;
        QString shownAutoDelete;
        bool savingEnabled;
        int chooseOverwrite;  // -1: leave it
        uint32_t savedOverwrite, savedSaving, savedAutoDelete;
    } cases[] = {
        {"new storage on", 3605, 3, 1, 45, "ON", "45 " + days, true, -1, 3, 1, 45},
        {"off with saving", 3605, 0, 1, 0, "OFF", off, false, -1, 0, 0, 0},
        {"switched on", 3605, 0, 0, 2, "OFF", "2 " + days, false, 1, kStorageOverwriteOn, 0, 2},
        {"switched off", 3601, 3, 1, 3, "ON", "5 " + days, true, 0, 0, 0, 3},
        {"old auto delete past the list", 3600, 2, 0, 20, event, off, false, -1, 2, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg.SetU32(SETUP_BLOCK_STORAGE, kStorageOverwriteAt, c.overwrite);
        cfg.SetU32(SETUP_BLOCK_STORAGE, kStorageSavingAt, c.saving);
        cfg.SetU32(SETUP_BLOCK_STORAGE, kStorageAutoDeleteAt, c.autoDelete);
        OpenDevice("channels=16,audio=4,model=5,firmware=" + std::to_string(c.firmware));
        EXPECT_EQ(Selected(St::IDC_OVERWRITE), c.shownOverwrite);
        EXPECT_EQ(Selected(St::IDC_AUTO_DELETE), c.shownAutoDelete);
        // Storage saving is offered from 3601 on, so the flag of the 3600 row is not looked at.
        if (c.firmware >= 3601) {
            EXPECT_EQ(Enabled(St::IDC_SAVING), c.savingEnabled);
            if (!c.savingEnabled) {
                EXPECT_EQ(Selected(St::IDC_SAVING), "OFF");
            }
        }
        if (c.chooseOverwrite >= 0) {
            List(St::IDC_OVERWRITE).ChooseItem(c.chooseOverwrite);
            EXPECT_EQ(Enabled(St::IDC_SAVING), c.chooseOverwrite == 1);
        }
        // The result is not checked, because some rows change a word and others do not; the words
        // below tell the outcome.
        Leave();
        const Bytes block = ImageBlock(SETUP_BLOCK_STORAGE);
        EXPECT_EQ(U32(block, kStorageOverwriteAt), c.savedOverwrite);
        EXPECT_EQ(U32(block, kStorageSavingAt), c.savedSaving);
        EXPECT_EQ(U32(block, kStorageAutoDeleteAt), c.savedAutoDelete);
    }
}

TEST_F(DevicePageTest, OverwriteOnIsStoredInTheRecordersByteOrder) {
    for (bool hostOrder : {false, true}) {
        SCOPED_TRACE(hostOrder);
        // A new file is built for each order, and the capability passed to OpenDevice has to agree
        // with it, or the library would read every word the wrong way round.
        cfg = setup_host::CEx2555SetupCfg(hostOrder);
        OpenDevice(std::string(kModelFive) +
                   (hostOrder ? ",capability=" + std::to_string(DI_CAP_SETUP_HOST_ORDER) : ""));
        EXPECT_EQ(Selected(St::IDC_OVERWRITE), "OFF");
        List(St::IDC_OVERWRITE).ChooseItem(1);
        EXPECT_TRUE(Leave());
        const Bytes block = ImageBlock(SETUP_BLOCK_STORAGE);
        // Compares raw bytes, since a helper that decodes the word could hide a wrong order.
        // Choosing "ON" stores 3, not the list position 1.
        const Bytes expected = hostOrder ? Bytes{3, 0, 0, 0} : Bytes{0, 0, 0, 3};
        EXPECT_EQ(Bytes(block.begin() + kStorageOverwriteAt, block.begin() + kStorageOverwriteAt + 4), expected);
    }
}

// Choosing an interface device greys the line settings but keeps their values, both on the page
// and in the block.
TEST_F(DevicePageTest, SerialListsAndTheInterfaceDevice) {
    OpenDevice();
    EXPECT_EQ(Texts(List(Se::IDC_BAUD_RATE)),
              (std::vector<QString>{"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
    EXPECT_EQ(Texts(List(Se::IDC_INTERFACE)),
              (std::vector<QString>{Lang(u"SETUP_CONTENTS", u"ID_CONTENTS_NONE", u"None"), "AVE Hydra"}));
    EXPECT_EQ(Texts(List(Se::IDC_CAMERA)),
              (std::vector<QString>{"CH 01", "CH 02", "CH 03", "CH 04", "CH 05", "CH 06", "CH 07", "CH 08"}));
    // The controls that are greyed together. The interface list is not among them, because it is
    // the one that switches them back on.
    const int line[] = {Se::IDC_BAUD_RATE, Se::IDC_DATA_BITS, Se::IDC_STOP_BITS, Se::IDC_PARITY, Se::IDC_CAMERA};
    for (int id : line) EXPECT_TRUE(Enabled(id)) << id;

    // The line values are chosen first, as these lists are disabled once the interface device is
    // picked.
    List(Se::IDC_BAUD_RATE).ChooseItem(7);
    List(Se::IDC_STOP_BITS).ChooseItem(1);
    List(Se::IDC_CAMERA).ChooseItem(5);
    List(Se::IDC_INTERFACE).ChooseItem(1);
    for (int id : line) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(Selected(Se::IDC_BAUD_RATE), "115200");
    EXPECT_TRUE(Leave());
    const Bytes block = ImageBlock(SETUP_BLOCK_SERIAL_TEXT);
    // The block holds list positions: 7 is "115200", the eighth entry, and camera 5 is "CH 06".
    EXPECT_EQ(U32(block, kSerialBaudRateAt), 7u);
    EXPECT_EQ(U32(block, kSerialStopBitsAt), 1u);
    EXPECT_EQ(U32(block, kSerialCameraAt), 5u);
    EXPECT_EQ(U32(block, kSerialInterfaceAt), 1u);

    // Entering again shows the stored interface device with the line greyed.
    DLL_QuorraSwitchEx2555(PAGE_DEVICE, 0);
    EXPECT_EQ(Selected(Se::IDC_INTERFACE), "AVE Hydra");
    for (int id : line) EXPECT_FALSE(Enabled(id)) << id;
    // Going back to "None" has to enable the line again without the page being opened anew.
    List(Se::IDC_INTERFACE).ChooseItem(0);
    for (int id : line) EXPECT_TRUE(Enabled(id)) << id;
}

// With no serial line the lists are empty, so they have no selection to store. The block must keep
// its bytes, including the baud rate 2, instead of taking a value from an empty list.
TEST_F(DevicePageTest, AllIpRecordersHaveNoSerialLine) {
    cfg.SetU32(SETUP_BLOCK_SERIAL_TEXT, kSerialBaudRateAt, 2);
    OpenDevice("channels=16,audio=4,model=9,firmware=3605");
    for (int id :
         {Se::IDC_BAUD_RATE, Se::IDC_DATA_BITS, Se::IDC_STOP_BITS, Se::IDC_PARITY, Se::IDC_INTERFACE, Se::IDC_CAMERA}) {
        EXPECT_EQ(List(id).GetCount(), 0) << id;
        EXPECT_FALSE(Enabled(id)) << id;
    }
    // A change in another group makes the page write its blocks. Without it nothing would be
    // written and the serial comparison would prove little.
    List(St::IDC_FULL_WARNING).ChooseItem(2);
    EXPECT_TRUE(Leave());
    EXPECT_EQ(ImageBlock(SETUP_BLOCK_SERIAL_TEXT), cfg.Block(SETUP_BLOCK_SERIAL_TEXT));
    EXPECT_EQ(Saved(SETUP_BLOCK_STORAGE, kStorageFullWarningAt), 2u);
}

// Checks a title and a name, then saves a picture for a person to look at. The picture itself is
// not compared with anything.
TEST_F(DevicePageTest, ThePageAsTheUserSeesIt) {
    for (size_t c = 0; c < 16; ++c) cfg.SetBytes(SETUP_BLOCK_CHANNELS, NameAt(c), "CAM " + std::to_string(c + 1));
    cfg.SetU32(SETUP_BLOCK_STORAGE, kStorageOverwriteAt, 3);
    OpenDevice();
    EXPECT_EQ(Control<ui::CWnd>(PAGE_DEVICE, CQuorraDeviceEx2555::IDC_DEVICE_BOX).GetWindowText(),
              Lang(u"SETUP_DEVICE", u"ID_DEVICE_DEVICE", u"Device"));
    EXPECT_EQ(Edit(Ch::IDC_NAME).GetWindowText(), "CAM 1");
    testutil::SaveScreenshot(host.GetSafeHwnd(), "ulmen-device-page");
}

}  // namespace
