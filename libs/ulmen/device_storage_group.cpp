/*
 * Builds, fills, shows and saves the recorder's storage settings as labelled drop-down lists in a
 * group box. CreateControls makes the windows, InitControls fills the lists and sets the captions,
 * and ShowFirst then selects the entries that match the storage block; it counts on filled lists,
 * so it has to come after InitControls. Store writes the entries that m_choices reports as moved
 * back to the same block. Filling, showing and storing must agree on NewStorage, because it
 * changes what an index means.
 */
#include "libs/ulmen/device_storage_group.h"

#include "libs/ulmen/device_blocks.h"
#include "libs/ulmen/lang_captions.h"

namespace ulmen {

using namespace win;
using namespace device_layout;

namespace {

// Row numbers inside the box, from 0. The last one is just a starting place: LayoutThirdRow moves
// the saving controls to ROW_PARTITION or hides them.
enum Row : int { ROW_OVERWRITE, ROW_FULL_WARNING, ROW_PARTITION, ROW_AUTO_DELETE, ROW_SAVING_UNPLACED };
// Index 5 is 50% in both partition lists: the newer one starts 0%, 10% and the older one Off, 10%.
constexpr int kPartitionEntry = 5;
constexpr int kShortAutoDeleteDays[] = {2, 5, 10, 20, 30, 40, 50, 60, 90};
constexpr int kLongAutoDeleteDays = 90;
constexpr const char16_t* kContents = u"SETUP_CONTENTS";

}  // namespace

bool CDeviceStorageGroup::NewStorage() const { return Ctx().firmware_version >= 3601 && Ctx().recorder.newerEx2555; }

// A recorder that passes this test passes NewStorage too, but not the reverse: with newerEx2555
// set, firmware 3602 gets the plain overwrite switch and still the short day list.
bool CDeviceStorageGroup::LongAutoDelete() const {
    return Ctx().firmware_version >= 3605 && Ctx().recorder.newerEx2555;
}

void CDeviceStorageGroup::CreateControls(ui::CWnd& page, const QFont& caption) {
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    const DWORD list = child | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL;
    m_box.Create(QString(), child | ui::BS_GROUPBOX, kBox, &page, IDC_STORAGE_BOX);
    m_box.SetFont(caption);
    struct Place {
        ui::CStatic& label;
        UINT labelId;
        CExtFComboBox& list;
        UINT listId;
        int row;
    };
    const Place places[] = {
        {m_overwriteLabel, IDC_OVERWRITE_LABEL, m_overwrite, IDC_OVERWRITE, ROW_OVERWRITE},
        {m_warningLabel, IDC_FULL_WARNING_LABEL, m_fullWarning, IDC_FULL_WARNING, ROW_FULL_WARNING},
        {m_partitionLabel, IDC_PARTITION_LABEL, m_partition, IDC_PARTITION, ROW_PARTITION},
        {m_autoDeleteLabel, IDC_AUTO_DELETE_LABEL, m_autoDelete, IDC_AUTO_DELETE, ROW_AUTO_DELETE},
        {m_savingLabel, IDC_SAVING_LABEL, m_saving, IDC_SAVING, ROW_SAVING_UNPLACED},
    };
    for (const Place& p : places) {
        p.label.Create(QString(), child | ui::SS_LEFT, LabelAt(kBox, p.row), &page, p.labelId);
        p.list.Create(list, ListAt(kBox, p.row), &page, p.listId);
    }
}

void CDeviceStorageGroup::FillLists() {
    CUlmenApp& app = m_app;
    const QString offText = LangText(app, kContents, u"ID_CONTENTS_OVERWRITE_OFF", u"Off");
    if (NewStorage()) {
        SetEntries(m_overwrite, {m_texts.off, m_texts.on}, 1);
    } else {
        // The index of an entry is the mode stored in the block, so the order must stay: 0 is off
        // and 3 is All.
        SetEntries(m_overwrite,
                   {offText, LangText(app, kContents, u"ID_CONTENTS_OVERWRITE_NORMAL", u""),
                    LangText(app, kContents, u"ID_CONTENTS_OVERWRITE_EVENT", u""),
                    LangText(app, kContents, u"ID_CONTENTS_OVERWRITE_ALL", u"All")},
                   2);
    }
    SetEntries(m_fullWarning, {offText, "70%", "80%", "90%", "100%"}, 0);

    QStringList partition;
    // Both forms keep 10% to 100% at indexes 1 to 10, so a stored 3 reads 30% either way. The
    // newer form adds an entry at index 11 for no partition.
    if (Ctx().firmware_version >= 3597) {
        for (int percent = 0; percent <= 100; percent += 10) partition.push_back(QString("%1%").arg(percent));
        partition.push_back(LangText(app, kContents, u"ID_CONTENTS_NO_PARTITION", u"NO PARTITION"));
    } else {
        partition.push_back(offText);
        for (int percent = 10; percent <= 100; percent += 10) partition.push_back(QString("%1%").arg(percent));
    }
    // Shown only: the recorder sets its partition itself.
    SetEntries(m_partition, partition, kPartitionEntry);
    m_partition.EnableWindow(FALSE);

    const QString days = LangText(app, kContents, u"ID_CONTENTS_DAYS", u"Days");
    // Off is index 0 and one day is index 1 on both lists. On the short list the index then parts
    // from the day count: index 3 is 5 days and index 10 is 90 days.
    QStringList autoDelete{offText, LangText(app, kContents, u"ID_CONTENTS_DAY", u"Day")};
    // On the long list an entry's index is its number of days.
    if (LongAutoDelete())
        for (int d = 2; d <= kLongAutoDeleteDays; ++d) autoDelete.push_back(QString("%1 %2").arg(d).arg(days));
    else
        for (int d : kShortAutoDeleteDays) autoDelete.push_back(QString("%1 %2").arg(d).arg(days));
    SetEntries(m_autoDelete, autoDelete, 0);

    SetEntries(m_saving, {m_texts.off, m_texts.on}, 0);
}

void CDeviceStorageGroup::LayoutThirdRow() {
    const bool saving = NewStorage();
    const RECT label = LabelAt(kBox, ROW_PARTITION);
    const RECT list = ListAt(kBox, ROW_PARTITION);
    if (saving) {
        RECT now{};
        m_saving.GetWindowRect(&now);
        m_savingLabel.MoveWindow(label);
        // The place comes from the partition row, while the list keeps the width and height it
        // already has.
        m_saving.MoveWindow(label.right + kControlGap, list.top, ui::RectWidth(now), ui::RectHeight(now));
    }
    m_savingLabel.ShowWindow(saving ? ui::SW_SHOW : ui::SW_HIDE);
    m_saving.ShowWindow(saving ? ui::SW_SHOW : ui::SW_HIDE);
    m_partitionLabel.ShowWindow(saving ? ui::SW_HIDE : ui::SW_SHOW);
    m_partition.ShowWindow(saving ? ui::SW_HIDE : ui::SW_SHOW);
}

void CDeviceStorageGroup::InitControls() {
    FillLists();
    LayoutThirdRow();
    const LangCaption captions[] = {
        {IDC_STORAGE_BOX, u"SETUP_DEVICE", u"ID_DEVICE_STORAGE_DEVICE", u"Storage"},
        {IDC_OVERWRITE_LABEL, u"SETUP_SYSTEM", u"ID_SYSTEM_HDD_OVERWRITE", u"Overwrite"},
        {IDC_FULL_WARNING_LABEL, u"SETUP_SYSTEM", u"ID_SYSTEM_HDD_WARNING", u""},
        {IDC_PARTITION_LABEL, u"SETUP_SYSTEM", u"ID_SYSTEM_HDD_PARTITION", u""},
        {IDC_AUTO_DELETE_LABEL, u"SETUP_SYSTEM", u"ID_SYSTEM_AUTO_DELETE", u"Auto Delete"},
        {IDC_SAVING_LABEL, u"SETUP_SYSTEM", u"ID_SYSTEM_STORAGE_SAVING", u"Storage saving"},
    };
    SetLangCaptions(*m_page, m_app, captions);
}

void CDeviceStorageGroup::ShowFirst() {
    m_choices.Clear();
    const CBlockView storage = Working(SETUP_BLOCK_STORAGE);
    const uint32_t overwrite = storage.U32(kStorageOverwriteAt);
    // The on/off form shows any nonzero stored mode as on, since its list has no entries for the
    // single modes.
    if (NewStorage()) m_choices.Show(m_overwrite, overwrite != 0 ? 1 : 0);
    else m_choices.ShowStored(m_overwrite, overwrite);
    m_choices.ShowStored(m_fullWarning, storage.U32(kStorageFullWarningAt));
    const uint32_t autoDelete = storage.U32(kStorageAutoDeleteAt);
    // A stored value beyond the list shows as Off: 45 on the short list, which has 11 entries,
    // selects index 0.
    m_choices.ShowStored(m_autoDelete, autoDelete < static_cast<uint32_t>(m_autoDelete.GetCount()) ? autoDelete : 0);
    if (NewStorage()) {
        // The two steps after this read the overwrite list's selection, so that list must be set
        // before this point.
        m_choices.ShowStored(m_saving, storage.U32(kStorageSavingAt));
        // Without overwriting there is nothing to save storage for.
        if (m_overwrite.GetCurSel() == 0) m_saving.SetCurSel(0);
        m_saving.EnableWindow(m_overwrite.GetCurSel() == 0 ? FALSE : TRUE);
    } else {
        m_choices.ShowStored(m_partition, storage.U32(kStoragePartitionAt));
    }
}

void CDeviceStorageGroup::Store() {
    CBlockView storage = Working(SETUP_BLOCK_STORAGE);
    // A field is written just when Moved returns an index; otherwise its stored number stays, even
    // one the list has no entry for. In the on/off form index 1 becomes kStorageOverwriteOn and
    // index 0 becomes 0.
    if (const std::optional<int> sel = m_choices.Moved(m_overwrite))
        storage.SetU32(kStorageOverwriteAt,
                       NewStorage() ? (*sel == 1 ? kStorageOverwriteOn : 0) : static_cast<uint32_t>(*sel));
    if (const std::optional<int> sel = m_choices.Moved(m_fullWarning))
        storage.SetU32(kStorageFullWarningAt, static_cast<uint32_t>(*sel));
    if (const std::optional<int> sel = m_choices.Moved(m_autoDelete))
        storage.SetU32(kStorageAutoDeleteAt, static_cast<uint32_t>(*sel));
    if (NewStorage()) {
        if (const std::optional<int> sel = m_choices.Moved(m_saving))
            storage.SetU32(kStorageSavingAt, static_cast<uint32_t>(*sel));
    } else if (const std::optional<int> sel = m_choices.Moved(m_partition)) {
        storage.SetU32(kStoragePartitionAt, static_cast<uint32_t>(*sel));
    }
}

void CDeviceStorageGroup::OnOverwriteChanged() {
    if (!NewStorage()) return;
    const bool on = m_overwrite.GetCurSel() == 1;
    // Switching overwriting off resets saving to off. Switching it on again unlocks the list but
    // does not bring back the earlier choice.
    if (!on) m_saving.SetCurSel(0);
    m_saving.EnableWindow(on ? TRUE : FALSE);
}

bool CDeviceStorageGroup::OnMessage(UINT msg, WPARAM wParam, LPARAM /*lParam*/) {
    // Returns true for the overwrite list's selection change even on older firmware, where
    // OnOverwriteChanged does nothing.
    if (msg != WM_COMMAND || LOWORD(wParam) != IDC_OVERWRITE || HIWORD(wParam) != ui::CBN_SELCHANGE) return false;
    OnOverwriteChanged();
    return true;
}

}  // namespace ulmen
