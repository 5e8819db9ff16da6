#pragma once
// The two pages of the frame-rate dialog, each a grid with a row per camera
// over a private copy of its records: the recording page (resolution,
// quality and rate of each camera, and in event mode two "N/A" alarm
// columns) over `cameras[16]`, the streaming page (quality and rate) over
// `streams[16]`. Every choice is checked against the budget at once; the
// copy goes back into the block only through SaveData.
#include "libs/sallow/frame_rate_rules.h"
#include "libs/sallow/tindra_page.h"

#include "common/controls/grid_list.h"

#include <QString>

#include <array>
#include <string>
#include <vector>

namespace sallow {

class CSetupFrameRatePage : public CTindraPage {
public:
    enum : win::UINT { IDC_GRID = 1000 };
    enum Column : int {
        COLUMN_CHANNEL = 0,
        COLUMN_RESOLUTION,
        COLUMN_QUALITY,
        COLUMN_FRAMERATE,
        COLUMN_PREALARM,
        COLUMN_POSTALARM
    };
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 372;

    using CTindraPage::CTindraPage;

    // Takes the camera count (at most 16).
    void SetData(uint8_t* counts) override;
    ui::BOOL OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

    // Shows row `row` from the copy, its rates offered within `budget`.
    virtual void LoadRow(int row, uint32_t budget) = 0;

    uint32_t Channels() const { return m_nChannels; }
    CExtGridList& Grid() { return m_grid; }

protected:
    struct ColumnSpec {
        const char16_t* key;
        int width;
    };
    // The columns for a grid of client width `width`.
    virtual std::vector<ColumnSpec> Columns(int width) const = 0;
    // "CH" 50 pixels, then resolution, quality and frame rate a third each of the rest.
    static std::vector<ColumnSpec> ThirdsColumns(int width);
    // The page's copy of its records, which lie `behind` bytes behind the
    // auxiliary pointer: taken from there, and written back.
    void TakeRecords(size_t behind, void* records, size_t size) const;
    void GiveRecords(size_t behind, const void* records, size_t size) const;
    // The cells of a row that take input, made once.
    virtual void MakeRow(int row) = 0;
    virtual void OnCellChanged(int column, int row) = 0;

    void MakeCombo(int column, int row);
    void ShowQuality(int column, int row, uint8_t quality);
    void ShowRates(int column, int row, std::span<const RateEntry> table, const RateOffer& offer);
    // Entry `entry` of a list shown as chosen (none when it has no such entry).
    void ShowChoice(int column, int row, int entry);
    // Every row but `row` shown again (the others' lists follow the new total).
    void LoadOtherRows(int row);

    uint32_t m_nChannels = 16;
    uint32_t m_nBudget = 0;

private:
    CExtGridList m_grid;
    std::vector<std::u16string> m_titles;
    std::array<QString, 5> m_qualities;
};

class CSetupFrameRatePageRecord : public CSetupFrameRatePage {
public:
    enum : win::UINT { IDD = 18016 };

    explicit CSetupFrameRatePageRecord(bool eventMode) : CSetupFrameRatePage(IDD), m_bEvent(eventMode) {}

    // `pointer` is the block + 60: the cameras are copied from 4 bytes on.
    void* SetAux(void* pointer) override;
    // The copy back into the block.
    void SaveData() override;
    void LoadRow(int row, uint32_t budget) override;

    bool EventMode() const { return m_bEvent; }
    const CRecordRateRules& Rules() const { return m_rules; }

protected:
    std::vector<ColumnSpec> Columns(int width) const override;
    void MakeRow(int row) override;
    void OnCellChanged(int column, int row) override;

private:
    void Prepare(uint32_t budget);
    void ShowRow(int row, const RateOffer& offer);

    bool m_bEvent;
    CRecordRateRules m_rules;
};

class CSetupFrameRatePageStream : public CSetupFrameRatePage {
public:
    enum : win::UINT { IDD = 18015 };

    CSetupFrameRatePageStream() : CSetupFrameRatePage(IDD) {}

    // `pointer` is the block + 60: the streams are copied from 8,648 bytes on.
    void* SetAux(void* pointer) override;
    void SaveData() override;
    void LoadRow(int row, uint32_t budget) override;

    const CStreamRateRules& Rules() const { return m_rules; }

protected:
    std::vector<ColumnSpec> Columns(int width) const override;
    void MakeRow(int row) override;
    void OnCellChanged(int column, int row) override;

private:
    CStreamRateRules m_rules;
};

// Where the pages' records lie behind the block + 60.
constexpr size_t kCamerasBehindBudget = 4;
constexpr size_t kStreamBudgetBehindBudget = 8644;
constexpr size_t kStreamsBehindBudget = 8648;

}  // namespace sallow
