/*
 * Shows each camera's frame-rate settings in a grid and turns cell choices into changes of the
 * copied records. The base class builds the grid and routes its change messages; the two derived
 * pages supply columns, cells and a rules object that holds the records and decides what the
 * budget allows. SetData must precede OnInitDialog, which makes one row per channel, and SetAux
 * must precede LoadRow, which draws from the copy. LoadRow also hands the rules their budget and
 * keeps it, so it has to run before a choice is handled. Since all rows share that budget, a
 * changed rate redraws the others.
 */
#include "libs/sallow/frame_rate_pages.h"

#include "libs/sallow/block_tables.h"

#include <algorithm>
#include <array>
#include <deque>
#include <cstring>

namespace sallow {

using win::UINT;

// TakeRecords and GiveRecords copy raw bytes at these distances from the auxiliary pointer, with
// no type to check them. The assertions stop the build if the block's layout moves away from the
// constants.
static_assert(offsetof(QD_SETUP_DATA, cameras) - offsetof(QD_SETUP_DATA, recordFpsBudget) == kCamerasBehindBudget);
static_assert(offsetof(QD_SETUP_DATA, streamFpsBudget) - offsetof(QD_SETUP_DATA, recordFpsBudget) ==
              kStreamBudgetBehindBudget);
static_assert(offsetof(QD_SETUP_DATA, streams) - offsetof(QD_SETUP_DATA, recordFpsBudget) == kStreamsBehindBudget);

namespace {

constexpr const char16_t* kCamera = u"SETUP_CAMERA";
constexpr const char16_t* kQualityKeys[5] = {u"ID_CONTENTS_QUALITY_LOWEST", u"ID_CONTENTS_QUALITY_LOW",
                                             u"ID_CONTENTS_QUALITY_NORMAL", u"ID_CONTENTS_QUALITY_HIGH",
                                             u"ID_CONTENTS_QUALITY_BEST"};
// Each value equals its position, which lets ShowQuality pass a stored quality directly as the
// entry to select.
constexpr uint32_t kQualityValues[5] = {0, 1, 2, 3, 4};
// Codes start at 1 while list entries start at 0, so code 3 is entry 2.
constexpr uint32_t kResolutionCodes[kResolutionCount] = {1, 2, 3};

// A rate table's entries as the grid's combo cells take them, made once per
// table (there are four) instead of for every row each time it is loaded.
struct RateItems {
    std::vector<QString> texts;
    std::vector<uint32_t> values;
};

const RateItems& ItemsOf(std::span<const RateEntry> table) {
    struct Made {
        const RateEntry* entries;
        size_t size;
        RateItems items;
    };
    static std::deque<Made> made;  // the GUI thread's alone, as the pages; kept in place
    // Address and size are both compared because the fine 25-frame table is the first 26 entries
    // of the 31-entry one: the two share an address and differ only in size.
    for (const Made& m : made)
        if (m.entries == table.data() && m.size == table.size()) return m.items;
    RateItems items;
    for (const RateEntry& entry : table) {
        items.texts.push_back(QString::fromLatin1(entry.text));
        items.values.push_back(entry.value);
    }
    // Adding at the end of a deque leaves references to its elements valid, so lists returned
    // earlier survive a new table. A vector could move them.
    made.push_back({table.data(), table.size(), std::move(items)});
    return made.back().items;
}

// The resolution texts of a video standard (the 25-frame one when `pal`).
const QString* ResolutionTexts(bool pal) {
    // Filled on the first call and kept until the program ends, so the returned pointer to
    // kResolutionCount texts does not go stale.
    static const auto texts = [] {
        std::array<std::array<QString, kResolutionCount>, 2> t;
        for (int standard = 0; standard < 2; ++standard)
            for (int i = 0; i < kResolutionCount; ++i)
                t[standard][i] = QString::fromLatin1(ResolutionText(kResolutionCodes[i], standard == 1));
        return t;
    }();
    return texts[pal ? 1 : 0].data();
}

}  // namespace

// ---- both pages -------------------------------------------------------------

void CSetupFrameRatePage::SetData(uint8_t* counts) {
    CTindraPage::SetData(counts);
    // The clamp keeps each row number usable as an index into the 16 copied records.
    m_nChannels = ClampCount(DeviceCount(0), kMaxCameras);
}

ui::BOOL CSetupFrameRatePage::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    m_grid.Create(ui::WS_VISIBLE, win::RECT{0, 0, kWidth, kHeight}, this, IDC_GRID);
    m_grid.SetNotifyOwner(this);
    m_grid.InitListStyle(20, 12, FALSE, 20);
    for (size_t i = 0; i < m_qualities.size(); ++i) m_qualities[i] = LangText(u"SETUP_CONTENTS", kQualityKeys[i], u"");
    const std::vector<ColumnSpec> specs = Columns(m_grid.ClientWidth(static_cast<int>(m_nChannels)));
    m_titles.clear();
    for (const ColumnSpec& spec : specs) m_titles.push_back(LangText(kCamera, spec.key, u"").toStdU16String());
    std::vector<tagGridColumn> columns;
    // The columns point into the strings of m_titles, so pointers are taken only after the last
    // title is added; growing the vector could move the strings. As a member it also outlives this
    // method.
    for (size_t i = 0; i < specs.size(); ++i) columns.push_back({m_titles[i].c_str(), specs[i].width, 0});
    m_grid.AddColumn(columns.data(), static_cast<int>(columns.size()));
    m_grid.SetRowCount(static_cast<int>(m_nChannels));
    for (int r = 0; r < static_cast<int>(m_nChannels); ++r) {
        m_grid.SetCellText(QString::asprintf("%2d", r + 1), COLUMN_CHANNEL, r, TRUE);
        // Makes empty cells only; the stored values appear when LoadRow runs.
        MakeRow(r);
    }
    m_bInitialized = true;
    return TRUE;
}

ui::LRESULT CSetupFrameRatePage::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (msg == WM_GRIDLIST_CELL_CHANGED) {
        const int column = static_cast<int>(wParam), row = static_cast<int>(lParam);
        // The row is checked here because the handlers index the records with it unchecked;
        // columns they do not know they ignore themselves.
        if (row >= 0 && row < static_cast<int>(m_nChannels)) OnCellChanged(column, row);
        return 0;
    }
    return CTindraPage::WindowProc(msg, wParam, lParam);
}

void CSetupFrameRatePage::MakeCombo(int column, int row) { m_grid.SetComboCell(nullptr, column, row, 0, -1, FALSE); }

// A quality above 4 selects nothing, and the stored value stays until the user picks an entry.
void CSetupFrameRatePage::ShowQuality(int column, int row, uint8_t quality) {
    m_grid.ResetComboCellWithData(m_qualities.data(), kQualityValues, column, row, 5, quality < 5 ? quality : -1);
}

// Tables ascend, so the allowed rates are simply the first offer.count entries: a count of 3 on a
// coarse table lists None, 1 and 5. The clamp keeps the grid from reading past the table's end.
void CSetupFrameRatePage::ShowRates(int column, int row, std::span<const RateEntry> table, const RateOffer& offer) {
    const RateItems& items = ItemsOf(table);
    const int count = std::clamp(offer.count, 0, static_cast<int>(table.size()));
    m_grid.ResetComboCellWithData(items.texts.data(), items.values.data(), column, row, count, offer.selected);
}

// The rules may answer with another entry than the one clicked, and showing it here puts the cell
// back in step with the record.
void CSetupFrameRatePage::ShowChoice(int column, int row, int entry) {
    // A value the list does not offer shows no choice.
    if (!m_grid.SetComboCurSel(column, row, entry)) m_grid.SetComboCurSel(column, row, GRID_COMBO_NONE);
}

std::vector<CSetupFrameRatePage::ColumnSpec> CSetupFrameRatePage::ThirdsColumns(int width) {
    // Integer division leaves up to two pixels unused: a width of 652 gives three columns of 200
    // and 2 pixels over.
    const int third = (width - 50) / 3;
    return {{u"ID_CAMERA_FRAMERATE_CH", 50},
            {u"ID_CAMERA_FRAMERATE_RESOLUTION", third},
            {u"ID_CAMERA_FRAMERATE_QUALITY", third},
            {u"ID_CAMERA_FRAMERATE_FRAMERATE", third}};
}

void CSetupFrameRatePage::TakeRecords(size_t behind, void* records, size_t size) const {
    // Without an auxiliary pointer the records keep what they held.
    if (aux) std::memcpy(records, static_cast<const uint8_t*>(aux) + behind, size);
}

void CSetupFrameRatePage::GiveRecords(size_t behind, const void* records, size_t size) const {
    if (aux) std::memcpy(static_cast<uint8_t*>(aux) + behind, records, size);
}

// The caller has already updated the given row. On the recording page LoadRow can also lower
// stored rates, and rows are visited in ascending order, so earlier rows are lowered first.
void CSetupFrameRatePage::LoadOtherRows(int row) {
    for (int r = 0; r < static_cast<int>(m_nChannels); ++r)
        if (r != row) LoadRow(r, m_nBudget);
}

// ---- recording ----------------------------------------------------------------

void* CSetupFrameRatePageRecord::SetAux(void* pointer) {
    CTindraPage::SetAux(pointer);
    // Copies the whole array whatever the channel count, and SaveData writes the same extent back.
    TakeRecords(kCamerasBehindBudget, m_rules.Cameras().data(), sizeof m_rules.Cameras());
    return pointer;
}

void CSetupFrameRatePageRecord::SaveData() {
    GiveRecords(kCamerasBehindBudget, m_rules.Cameras().data(), sizeof m_rules.Cameras());
}

std::vector<CSetupFrameRatePage::ColumnSpec> CSetupFrameRatePageRecord::Columns(int width) const {
    if (!m_bEvent) return ThirdsColumns(width);
    // The fixed columns take 50 + 120 + 120 + 120 + 130 = 540 pixels and quality gets the rest,
    // 140 at a width of 680.
    return {{u"ID_CAMERA_FRAMERATE_CH", 50},
            {u"ID_CAMERA_FRAMERATE_RESOLUTION", 120},
            {u"ID_CAMERA_FRAMERATE_QUALITY", width - 540},
            {u"ID_CAMERA_FRAMERATE_FRAMERATE", 120},
            {u"ID_CAMERA_FRAMERATE_PREALARM", 120},
            {u"ID_CAMERA_FRAMERATE_POSTALARM", 130}};
}

void CSetupFrameRatePageRecord::MakeRow(int row) {
    for (int column : {COLUMN_RESOLUTION, COLUMN_QUALITY, COLUMN_FRAMERATE}) MakeCombo(column, row);
    if (!m_bEvent) return;
    const QString none[1] = {QStringLiteral("N/A")};
    for (int column : {COLUMN_PREALARM, COLUMN_POSTALARM}) Grid().SetComboCell(none, column, row, 1, 0, FALSE);
}

// Runs before any question to the rules, whose answers depend on model, mode, budget and channel
// count. The budget is also kept for LoadOtherRows.
void CSetupFrameRatePageRecord::Prepare(uint32_t budget) {
    m_nBudget = budget;
    m_rules.Setup(ModelCode(), m_bEvent, budget, m_nChannels);
}

void CSetupFrameRatePageRecord::ShowRow(int row, const RateOffer& offer) {
    ShowRates(COLUMN_FRAMERATE, row, m_rules.TableOf(row), offer);
}

void CSetupFrameRatePageRecord::LoadRow(int row, uint32_t budget) {
    if (row < 0 || row >= static_cast<int>(m_nChannels)) return;
    Prepare(budget);
    const CAMERA_SETUP& camera = m_rules.Cameras()[static_cast<size_t>(row)];
    const bool pal = IsPalStandard(camera.videoStandard);
    // Codes 1 to 3 become entries 0 to 2; another code shows no selection and stays stored.
    const int resolution =
        camera.resolution >= 1 && camera.resolution <= kResolutionCount ? static_cast<int>(camera.resolution) - 1 : -1;
    Grid().ResetComboCellWithData(ResolutionTexts(pal), kResolutionCodes, COLUMN_RESOLUTION, row, kResolutionCount,
                                  resolution);
    ShowQuality(COLUMN_QUALITY, row, camera.quality);
    // Passing true lets the rules reduce this camera's stored rates to what still fits, so loading
    // a row can change the copy.
    ShowRow(row, m_rules.Allowed(row, true));
}

void CSetupFrameRatePageRecord::OnCellChanged(int column, int row) {
    const int chosen = Grid().GetComboCurSel(column, row);
    switch (column) {
    // Quality has no part in the budget, so no other row needs a redraw.
    case COLUMN_QUALITY:
        if (chosen >= 0)
            m_rules.Cameras()[static_cast<size_t>(row)].quality =
                static_cast<uint8_t>(Grid().GetComboItemData(column, row, chosen));
        return;
    case COLUMN_RESOLUTION: {
        // Without a choice the stored resolution stays.
        const uint32_t code = chosen >= 0 ? Grid().GetComboItemData(column, row, chosen)
                                          : m_rules.Cameras()[static_cast<size_t>(row)].resolution;
        // The resolution scales the cost of a rate, so this row's list is rebuilt at once. On some
        // models the change reaches the first four cameras, which the reload of the other rows
        // then shows.
        ShowRow(row, m_rules.ChangeResolution(row, code));
        break;
    }
    // With nothing chosen, ChooseRate gets -1 and answers with the stored rate's entry.
    case COLUMN_FRAMERATE: ShowChoice(column, row, m_rules.ChooseRate(row, chosen)); break;
    default: return;  // the alarm columns store nothing
    }
    LoadOtherRows(row);
}

// ---- streaming ----------------------------------------------------------------

void* CSetupFrameRatePageStream::SetAux(void* pointer) {
    CTindraPage::SetAux(pointer);
    TakeRecords(kStreamsBehindBudget, m_rules.Streams().data(), sizeof m_rules.Streams());
    return pointer;
}

void CSetupFrameRatePageStream::SaveData() {
    GiveRecords(kStreamsBehindBudget, m_rules.Streams().data(), sizeof m_rules.Streams());
}

std::vector<CSetupFrameRatePage::ColumnSpec> CSetupFrameRatePageStream::Columns(int width) const {
    return ThirdsColumns(width);
}

void CSetupFrameRatePageStream::MakeRow(int row) {
    // Resolution gets no combo: it follows from the video standard, and LoadRow writes it as text.
    for (int column : {COLUMN_QUALITY, COLUMN_FRAMERATE}) MakeCombo(column, row);
}

void CSetupFrameRatePageStream::LoadRow(int row, uint32_t budget) {
    if (row < 0 || row >= static_cast<int>(m_nChannels)) return;
    m_nBudget = budget;
    // The rules need this budget before TableOf and Offer are asked below.
    m_rules.Setup(ModelCode(), budget, m_nChannels);
    const STREAM_SETUP& stream = m_rules.Streams()[static_cast<size_t>(row)];
    Grid().SetCellText(IsPalStandard(stream.videoStandard) ? QStringLiteral("352*288") : QStringLiteral("352*240"),
                       COLUMN_RESOLUTION, row, TRUE);
    ShowQuality(COLUMN_QUALITY, row, stream.quality);
    // Offer only reads the records, so unlike the recording page this load lowers no stored rate.
    ShowRates(COLUMN_FRAMERATE, row, m_rules.TableOf(row), m_rules.Offer(row));
}

void CSetupFrameRatePageStream::OnCellChanged(int column, int row) {
    const int chosen = Grid().GetComboCurSel(column, row);
    if (column == COLUMN_QUALITY) {
        if (chosen >= 0)
            m_rules.Streams()[static_cast<size_t>(row)].quality =
                static_cast<uint8_t>(Grid().GetComboItemData(column, row, chosen));
        return;
    }
    if (column != COLUMN_FRAMERATE) return;
    ShowChoice(column, row, m_rules.ChooseRate(row, chosen));
    // The new rate changes what is left for the other streams, so their lists are made again.
    LoadOtherRows(row);
}

}  // namespace sallow
