/*
 * Edits one channel of block 1 at a time in the page's working copy. m_nChannel is the channel
 * whose values the controls hold, so each path that shows another channel stores this one first;
 * only ShowFirst shows without storing. ShowChannel fills the name, then the IP enable list, then
 * the audio list, whose entries depend on the list before it, and UpdateEnabling follows because
 * it corrects what ShowChannel enabled. The table of IP-enabled channels in the app object is kept
 * in step, at load, on a list change and on store.
 */
#include "libs/ulmen/device_channel_group.h"

#include "libs/ulmen/lang_captions.h"
#include "libs/ulmen/name_edit.h"
#include "libs/ulmen/numbered_entries.h"
#include "libs/ulmen/setup_block_table.h"

#include <algorithm>
#include <bit>

namespace ulmen {

using namespace win;
using namespace device_layout;

namespace {

// The values are row numbers for LabelAt, ListAt and EditAt; kBox is sized for exactly these four
// rows.
enum Row : int { ROW_CHANNEL, ROW_NAME, ROW_AUDIO, ROW_IP_ENABLE };

// Names lie back to back at a fixed width, and the two fields below take one u32 per channel:
// channel 2 has its audio word 8 bytes past the base.
size_t NameAt(int c) { return kBlock1ChannelNameAt + kChannelNameSize * static_cast<size_t>(c); }
size_t AudioAt(int c) { return kBlock1AudioAssignAt + 4 * static_cast<size_t>(c); }
size_t IpEnableAt(int c) { return kBlock1IpEnableAt + 4 * static_cast<size_t>(c); }
// Rejects the -1 of a list without a choice as well as channels beyond the fields of block 1.
bool ValidChannel(int c) { return c >= 0 && c < static_cast<int>(kChannelCountMax); }

}  // namespace

// On an all-IP recorder the list still appears, fixed at "on" by InitControls, but the stored
// fields are neither read nor written.
bool CDeviceChannelGroup::IpEnableUsed() const {
    return Ctx().firmware_version >= 3601 && Ctx().recorder.newerEx2555 && !Ctx().all_ip_model;
}

// Reading and storing must use the same coding, or a name would change merely by being shown and
// stored.
TextCoding CDeviceChannelGroup::NameCoding() const { return Ctx().utf8_names ? TextCoding::Utf8 : TextCoding::Ansi; }

void CDeviceChannelGroup::CreateControls(ui::CWnd& page, const QFont& caption) {
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    const DWORD list = child | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL;
    m_box.Create(QString(), child | ui::BS_GROUPBOX, kBox, &page, IDC_CHANNEL_BOX);
    m_box.SetFont(caption);
    // The order must follow Row, because the index into this array is also the row the label is
    // placed in.
    const UINT labels[] = {IDC_CHANNEL_LABEL, IDC_NAME_LABEL, IDC_AUDIO_LABEL, IDC_IP_ENABLE_LABEL};
    for (int row = 0; row < static_cast<int>(m_labels.size()); ++row)
        m_labels[row].Create(QString(), child | ui::SS_LEFT, LabelAt(kBox, row), &page, labels[row]);
    m_channel.Create(list, ListAt(kBox, ROW_CHANNEL), &page, IDC_CHANNEL);
    m_name.Create(child | ui::ES_AUTOHSCROLL, EditAt(kBox, ROW_NAME), &page, IDC_NAME);
    m_audio.Create(list, ListAt(kBox, ROW_AUDIO), &page, IDC_AUDIO);
    m_ipEnable.Create(list, ListAt(kBox, ROW_IP_ENABLE), &page, IDC_IP_ENABLE);
}

// The table is cleared before the test, so a recorder without these fields leaves no entries of an
// earlier load behind.
void CDeviceChannelGroup::OnLoaded() {
    std::array<uint32_t, kMaxChannels>& table = m_app.ip_enabled_channels;
    table.fill(0);
    if (!IpEnableUsed()) return;
    const CBlockView channels = Working(SETUP_BLOCK_CHANNELS);
    for (size_t c = 0; c < table.size(); ++c) table[c] = channels.U32(IpEnableAt(static_cast<int>(c)));
}

void CDeviceChannelGroup::FillChannelList() {
    const CLibraryContext& ctx = Ctx();
    // Models 3 and 4 show their IP channels numbered from the lowest of them.
    const uint32_t mask = ctx.model_3_or_4 ? ctx.ip_channel_mask : 0;
    // With the mask 0x0F00 the lowest IP channel is 8, so channel 8 reads "IP 01", channel 9 "IP
    // 02" and channel 7 still "CH 08". An empty mask is handled apart because countr_zero would
    // give 32.
    const int lowestIp = mask ? std::countr_zero(mask) : 0;
    QStringList entries;
    // Each channel gets an entry, in order, so an entry's index is its channel number;
    // OnChannelChanged relies on that.
    for (int c = 0; c < static_cast<int>(std::min<uint32_t>(ctx.channel_count, kChannelCountMax)); ++c) {
        const bool ip = (mask >> c) & 1u;
        entries.push_back(ip ? QString::asprintf("IP %02d", c - lowestIp + 1) : QString::asprintf("CH %02d", c + 1));
    }
    SetEntries(m_channel, entries, 0);
}

void CDeviceChannelGroup::InitControls() {
    const CLibraryContext& ctx = Ctx();
    m_name.SetLimitText(kNameLimit);
    m_name.SetImeEnabled(ctx.utf8_names ? TRUE : FALSE);
    m_nameLimit = setup_pages::CUtf8NameLimit(kNameLimit);

    FillChannelList();
    m_nChannel = 0;

    // This only gives the list a first content; ShowChannel fills it again to suit the channel.
    const QStringList audio = ctx.all_ip_model ? QStringList{m_texts.off, m_texts.on}
                              : ctx.recorder.hybridInputs
                                  ? NumberedEntries(m_texts.off, 1, 1)
                                  : NumberedEntries(m_texts.off, 1, static_cast<int>(ctx.audio_count));
    SetEntries(m_audio, audio, 0);
    m_audio.EnableWindow(TRUE);

    // Model 5 switches its channels; on the others the list only says what they are.
    if (ctx.firmware_version >= 3601 && ctx.recorder.newerEx2555)
        SetEntries(m_ipEnable, {m_texts.off, m_texts.on}, ctx.all_ip_model ? 1 : 0);
    else SetEntries(m_ipEnable, {});
    m_ipEnable.EnableWindow(m_ipEnable.GetCount() > 0 && ctx.recorder.hybridInputs ? TRUE : FALSE);

    const LangCaption captions[] = {
        {IDC_CHANNEL_BOX, u"SETUP_CAMERA", u"ID_CAMERA_CAMERA", u""},
        {IDC_CHANNEL_LABEL, u"SETUP_CAMERA", u"ID_CAMERA_CHANNEL", u""},
        {IDC_NAME_LABEL, u"SETUP_DISPLAY", u"ID_DISPLAY_COMPOSITION_NAME", u""},
        {IDC_AUDIO_LABEL, u"SETUP_CAMERA", u"ID_CAMERA_AUDIO", u""},
        {IDC_IP_ENABLE_LABEL, u"SETUP_CAMERA", u"ID_CAMERA_IP_ENABLE", u"IP Enable"},
    };
    SetLangCaptions(*m_page, m_app, captions);
}

// Leaves the list without a choice, so the caller must select an entry. It reads the IP enable
// list, which must therefore already show channel `c`.
void CDeviceChannelGroup::FillAudioList(int c) {
    const CLibraryContext& ctx = Ctx();
    QStringList entries;
    if (ctx.all_ip_model || c >= static_cast<int>(ctx.local_channel_count)) {
        entries = {m_texts.off, m_texts.on};
    } else if (ctx.recorder.hybridInputs) {
        // A local channel that an IP camera feeds takes that camera's audio.
        if (m_ipEnable.GetCurSel() == 1) entries = {m_texts.off, m_texts.on};
        else entries = NumberedEntries(m_texts.off, c + 1, c + 1);
    } else {
        entries = NumberedEntries(m_texts.off, 1, static_cast<int>(ctx.audio_count));
    }
    SetEntries(m_audio, entries);
}

// ShowChannel goes the other way. Where the list only offers off and on, the channel decides the
// number: hybrid channel 2 stores 3. With a list of numbered inputs the entry itself is stored.
uint32_t CDeviceChannelGroup::AudioValue(int c, int sel) const {
    const CLibraryContext& ctx = Ctx();
    const int64_t channel = c;
    // Signed 64-bit values let the subtraction below pass through a negative number: 4 audio
    // inputs and 8 local channels give channel 8 the value 4 - 8 + 8 + 1 = 5.
    const int64_t analog = ctx.local_channel_count;
    if (ctx.all_ip_model) return sel != 0 ? static_cast<uint32_t>(channel + 1) : 0;
    if (channel < analog)
        return ctx.recorder.hybridInputs ? (sel != 0 ? static_cast<uint32_t>(channel + 1) : 0)
                                         : static_cast<uint32_t>(sel);
    // An IP channel's audio comes after the recorder's own inputs.
    return sel != 0 ? static_cast<uint32_t>(int64_t{ctx.audio_count} - analog + channel + 1) : 0;
}

void CDeviceChannelGroup::ShowChannel(int c) {
    if (!ValidChannel(c)) return;
    const CLibraryContext& ctx = Ctx();
    const CBlockView channels = Working(SETUP_BLOCK_CHANNELS);
    // Setting the text can raise EN_CHANGE; the flag keeps OnNameChanged from treating it as
    // typing.
    m_bShowing = true;
    m_name.SetWindowText(QString::fromStdU16String(channels.Text(NameAt(c), kChannelNameSize, NameCoding())));
    m_bShowing = false;
    // The limit starts from the text as the edit now holds it, so later typing is measured against
    // this channel's name.
    m_nameLimit.Accept(m_name.GetWindowText().toStdU16String());

    if (IpEnableUsed()) m_choices.ShowStored(m_ipEnable, channels.U32(IpEnableAt(c)));

    FillAudioList(c);
    const uint32_t audio = channels.U32(AudioAt(c));
    const bool perInput =
        !ctx.all_ip_model && c < static_cast<int>(ctx.local_channel_count) && !ctx.recorder.hybridInputs;
    // A numbered list shows the stored number as its entry; an off/on list turns a stored 5 into
    // entry 1.
    m_choices.ShowStored(m_audio, perInput ? audio : (audio != 0 ? 1 : 0));
    m_audio.EnableWindow(TRUE);
}

// The name is written each time, the lists only when m_choices reports a move, so a stored number
// that the list shows merely as "on" is not recomputed in passing.
void CDeviceChannelGroup::StoreChannel(int c) {
    if (!ValidChannel(c)) return;
    CBlockView channels = Working(SETUP_BLOCK_CHANNELS);
    channels.StoreText(NameAt(c), kChannelNameSize, m_name.GetWindowText().toStdU16String(), NameCoding());
    if (IpEnableUsed()) {
        if (const std::optional<int> on = m_choices.Moved(m_ipEnable)) {
            channels.SetU32(IpEnableAt(c), static_cast<uint32_t>(*on));
            m_app.ip_enabled_channels[static_cast<size_t>(c)] = static_cast<uint32_t>(*on);
        }
    }
    if (const std::optional<int> sel = m_choices.Moved(m_audio)) channels.SetU32(AudioAt(c), AudioValue(c, *sel));
}

void CDeviceChannelGroup::UpdateEnabling(int c) {
    const CLibraryContext& ctx = Ctx();
    const int analog = static_cast<int>(ctx.local_channel_count);
    // Below firmware 3598 only the recorder's own channels can choose their audio.
    m_audio.EnableWindow(ctx.firmware_version >= 3598 || c < analog ? TRUE : FALSE);
    if (IpEnableUsed()) {
        // With an IP list offset of 8 and 16 local channels, channels 8 to 15 can be switched.
        const bool switchable = ctx.recorder.hybridInputs && c >= static_cast<int>(ctx.ip_list_offset) && c < analog;
        m_ipEnable.EnableWindow(switchable ? TRUE : FALSE);
    }
}

// Nothing is stored here: the controls may still hold values from before the blocks were loaded.
void CDeviceChannelGroup::ShowFirst() {
    m_choices.Clear();
    m_channel.SetCurSel(0);
    m_nChannel = 0;
    ShowChannel(0);
    UpdateEnabling(0);
}

// Storing comes first, or a name being typed would be replaced by the stored one. The IP camera
// group calls this whenever it shows a slot.
void CDeviceChannelGroup::Refresh() {
    StoreChannel(m_nChannel);
    ShowChannel(m_nChannel);
    UpdateEnabling(m_nChannel);
}

void CDeviceChannelGroup::OnChannelChanged() {
    const int sel = m_channel.GetCurSel();
    if (!ValidChannel(sel)) return;
    // m_nChannel still names the old channel here; moving it earlier would write the old name into
    // the new channel.
    StoreChannel(m_nChannel);
    ShowChannel(sel);
    m_nChannel = sel;
    UpdateEnabling(sel);
}

void CDeviceChannelGroup::OnNameChanged() {
    if (!m_bShowing) HoldNameToLimit(m_nameLimit, m_name, m_bShowing);
}

void CDeviceChannelGroup::OnIpEnableChanged() {
    if (!IpEnableUsed() || !ValidChannel(m_nChannel)) return;
    const int on = m_ipEnable.GetCurSel();
    if (on < 0) return;
    // The shared table changes at once, while block 1 waits for StoreChannel.
    m_app.ip_enabled_channels[static_cast<size_t>(m_nChannel)] = static_cast<uint32_t>(on);
    if (!Ctx().recorder.hybridInputs) return;
    // The audio list follows; a channel with audio keeps it.
    const int previous = m_audio.GetCurSel();
    // Filling the list drops its choice, which is why the previous one is read beforehand.
    FillAudioList(m_nChannel);
    m_audio.SetCurSel(previous != 0 ? 1 : 0);
}

// A change of the audio list needs no handling, since StoreChannel reads it later. False leaves
// the message to the page's other groups.
bool CDeviceChannelGroup::OnMessage(UINT msg, WPARAM wParam, LPARAM /*lParam*/) {
    if (msg != WM_COMMAND) return false;
    const UINT id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == ui::CBN_SELCHANGE && id == IDC_CHANNEL) OnChannelChanged();
    else if (code == ui::CBN_SELCHANGE && id == IDC_IP_ENABLE) OnIpEnableChanged();
    else if (code == ui::EN_CHANGE && id == IDC_NAME) OnNameChanged();
    else return false;
    return true;
}

}  // namespace ulmen
