#pragma once
// The three tabs of the event configuration dialog, each a grid with one row
// per input over the dialog's copy of the block's event area: sensors
// (contact type, camera, alarm output, alert, spot output, duration),
// cameras on video loss (alarm output, alert, duration) and cameras on
// motion (sensitivity, alarm output, alert, spot output, duration). A
// choice is written into the copy at once; the one "Duration" of a row is
// the three duration words of the area, the same on every row.
#include "common/recorder_model/recorder_model.h"
#include "libs/sallow/tindra_page.h"

#include "common/controls/grid_list.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sallow {

// The block's event area, 684 bytes from `sensorEvents` on.
struct EVENT_AREA {
    SENSOR_EVENT sensors[8];
    LOSS_EVENT loss[16];
    MOTION_EVENT motion[16];
    uint32_t alarmDuration;
    uint32_t alertDuration;
    uint32_t spotDuration;
};
constexpr size_t kEventAreaOffset = offsetof(QD_SETUP_DATA, sensorEvents);
constexpr size_t kEventAreaSize = 684;
static_assert(sizeof(EVENT_AREA) == kEventAreaSize);
static_assert(offsetof(QD_SETUP_DATA, lossEvents) - kEventAreaOffset == offsetof(EVENT_AREA, loss));
static_assert(offsetof(QD_SETUP_DATA, motionEvents) - kEventAreaOffset == offsetof(EVENT_AREA, motion));
static_assert(offsetof(QD_SETUP_DATA, alarmDuration) - kEventAreaOffset == offsetof(EVENT_AREA, alarmDuration));
static_assert(offsetof(QD_SETUP_DATA, spotDuration) - kEventAreaOffset == offsetof(EVENT_AREA, spotDuration));
static_assert(offsetof(QD_SETUP_DATA, notify) - kEventAreaOffset == kEventAreaSize);

// The entries of one combo column: texts and the value each stands for.
struct ComboItems {
    std::vector<QString> texts;
    std::vector<uint32_t> values;
    void Add(const QString& text, uint32_t value) {
        texts.push_back(text);
        values.push_back(value);
    }
    // The entry of `value`, GRID_COMBO_NONE when no entry has it.
    int IndexOf(uint32_t value) const;
};

class CEventGridPage : public CTindraPage {
public:
    enum : win::UINT { IDC_GRID = 1000 };
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 360;

    using CTindraPage::CTindraPage;
    ~CEventGridPage() override;

    // Takes the counts (cameras, sensors, alarm outputs).
    void SetData(uint8_t* counts) override;
    ui::BOOL OnInitDialog() override;
    // Every row from the copy.
    void LoadData() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

    CExtGridList& Grid() { return m_grid; }
    int Rows() const { return m_nRows; }

protected:
    struct ColumnSpec {
        const char16_t* section;
        const char16_t* key;
        const char16_t* defaultText;
        int width;
    };
    virtual std::vector<ColumnSpec> Columns() const = 0;
    virtual int RowCount() const = 0;
    virtual int DurationColumn() const = 0;
    // The items of a combo column; empty for a column without a combo.
    virtual const ComboItems* ItemsOf(int column, int row) const = 0;
    // The value row `row` holds for `column`.
    virtual uint32_t StoredValue(int column, int row) const = 0;
    // A value chosen in a cell into the copy.
    virtual void Store(int column, int row, uint32_t value) = 0;
    // The entry a stored value shows; GRID_COMBO_NONE for none.
    virtual int EntryOf(int column, int row) const;
    // The page's own combo items, once the counts and the model are known.
    virtual void MakeOwnItems() {}
    // Makes a row's cells that are no combo (after the number column).
    virtual void MakeExtraCells(int /*row*/) {}

    EVENT_AREA* Area() const { return static_cast<EVENT_AREA*>(aux); }
    // The width the columns after the first ones share.
    int GridClientWidth() const;

    uint32_t m_nCameras = 16;
    uint32_t m_nSensors = 8;
    uint32_t m_nAlarmOutputs = 0;
    ComboItems m_alarmItems;
    ComboItems m_onOffItems;
    ComboItems m_durationItems;

private:
    void MakeItems();
    void MakeRows();
    void OnCellChanged(int column, int row);

    int m_nRows = 0;
    int m_nColumns = 0;
    std::vector<std::u16string> m_titles;
    CExtGridList m_grid;
};

class CSensorDlg : public CEventGridPage {
public:
    enum : win::UINT { IDD = 18416 };
    enum Column : int { COL_SENSOR, COL_TYPE, COL_CAMERA, COL_ALARM, COL_ALERT, COL_SPOT, COL_DURATION };
    CSensorDlg() : CEventGridPage(IDD) {}

protected:
    std::vector<ColumnSpec> Columns() const override;
    int RowCount() const override { return static_cast<int>(m_nSensors); }
    int DurationColumn() const override { return COL_DURATION; }
    const ComboItems* ItemsOf(int column, int row) const override;
    uint32_t StoredValue(int column, int row) const override;
    void Store(int column, int row, uint32_t value) override;
    void MakeOwnItems() override;
    void MakeExtraCells(int row) override;

private:
    // A model that links each sensor to its own camera: a fixed cell.
    bool FixedCamera() const { return Model().fixedSensorCamera; }
    ComboItems m_typeItems;
    ComboItems m_cameraItems;
};

class CVideoLossDlg : public CEventGridPage {
public:
    enum : win::UINT { IDD = 18417 };
    enum Column : int { COL_CAMERA, COL_ALARM, COL_ALERT, COL_DURATION };
    CVideoLossDlg() : CEventGridPage(IDD) {}

protected:
    std::vector<ColumnSpec> Columns() const override;
    int RowCount() const override { return static_cast<int>(m_nCameras); }
    int DurationColumn() const override { return COL_DURATION; }
    const ComboItems* ItemsOf(int column, int row) const override;
    uint32_t StoredValue(int column, int row) const override;
    void Store(int column, int row, uint32_t value) override;
};

class CMotionDlg : public CEventGridPage {
public:
    enum : win::UINT { IDD = 18418 };
    enum Column : int { COL_CAMERA, COL_SENSITIVITY, COL_ALARM, COL_ALERT, COL_SPOT, COL_DURATION };
    CMotionDlg() : CEventGridPage(IDD) {}

protected:
    std::vector<ColumnSpec> Columns() const override;
    int RowCount() const override { return static_cast<int>(m_nCameras); }
    int DurationColumn() const override { return COL_DURATION; }
    const ComboItems* ItemsOf(int column, int row) const override;
    uint32_t StoredValue(int column, int row) const override;
    void Store(int column, int row, uint32_t value) override;
    // A sensitivity no entry has shows the first entry.
    int EntryOf(int column, int row) const override;
    void MakeOwnItems() override;

private:
    ComboItems m_sensitivityItems;
};

}  // namespace sallow
