// A setup block as a host may hand it over: the input patches the built
// 16-camera block, six bytes a patch (a little-endian 16-bit word index into
// the block, taken modulo its 5,773 words, and the 32-bit word to put
// there). The frame is created offscreen on it, every page is entered,
// every user and camera shown and every audio entry chosen; on the Record
// page every day and mode is chosen and painted, a special day added, the
// first edited and deleted, and the three frame-rate dialogs and the copy
// dialog run with each list cell's first and last entry chosen; the frame
// is closed with the change confirmed. The network-streaming dialog (the
// System page's) then runs the same way on the patched block itself.
#include "libs/sallow/sallow_app.h"
#include "libs/sallow/sallow_pages.h"
#include "libs/sallow/setup_dlg_frame_rate.h"
#include "libs/sallow/setup_dlg_schedule_copy.h"
#include "libs/sallow/setup_dlg_schedule_special.h"
#include "libs/sallow/tindra_device.h"
#include "libs/sallow/tindra_record.h"
#include "libs/sallow/tindra_user.h"

#include "platform/ui/gui_thread.h"
#include "platform/ui/list_box.h"
#include "platform/ui/modal_service.h"
#include "testing/setup_host/qd_block_fixture.h"
#include "testing/setup_host/setup_host_window.h"

#include <QApplication>

#include <cstdlib>
#include <functional>
#include <cstring>
#include <vector>

namespace {

// Answers the popups of the pages (below).
int DrivePopup(ui::CDialog& dialog);

struct Gui {
    Gui() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ui::PrepareGuiProcess();
        app = new QApplication(argc, argv);
        ui::InitGuiThread();
        host.Build();
        modal.onDialog = DrivePopup;
    }
    // At exit, as a GUI program ends (the library object, made after this
    // one, has gone first): windows, the GUI thread's queue, the application.
    ~Gui() {
        host.DestroyWindow();
        ui::ShutdownGuiThread();
        delete app;
    }
    int argc = 1;
    char name[16] = "fuzz";
    char* argv[2] = {name, nullptr};
    QApplication* app;
    setup_host::CSetupHostWindow host;
    ui::CTestModalService modal;  // every question answered with its first button
};

template <class T>
T* ControlOf(sallow::CTindraPage* page, int id) {
    return page ? dynamic_cast<T*>(page->GetDlgItem(id)) : nullptr;
}

void ChooseEach(ui::CComboBox* list, const std::function<void()>& after = {}) {
    if (!list) return;
    for (int i = 0; i < list->GetCount(); ++i) {
        list->ChooseItem(i);
        if (after) after();
    }
}

void Click(sallow::CTindraPage* page, win::UINT id) {
    if (auto* button = ControlOf<ui::CButton>(page, static_cast<int>(id))) button->Click();
}

// The popups of the Record page, driven as a user would.
int DrivePopup(ui::CDialog& dialog) {
    if (auto* rates = dynamic_cast<sallow::CSetupDlgFrameRate*>(&dialog)) {
        CExtGridList& grid = rates->Page().Grid();
        for (int row = 0; row < grid.RowCountGet(); ++row)
            for (int column = 1; column < grid.ColumnCountGet(); ++column) {
                auto* cell = dynamic_cast<CDvrGridCellComboBox*>(grid.GridCellGet(column, row));
                if (!cell) continue;
                for (int entry : {cell->GetCount() - 1, 0}) {
                    grid.SetComboCurSel(column, row, entry);
                    rates->Page().SendMessage(WM_GRIDLIST_CELL_CHANGED, static_cast<win::WPARAM>(column), row);
                }
            }
        Click(rates, ui::IDOK);
    } else if (auto* copy = dynamic_cast<sallow::CSetupDlgScheduleCopy*>(&dialog)) {
        if (auto* targets = ControlOf<ui::CListBox>(copy, sallow::CSetupDlgScheduleCopy::IDC_TARGET_CHANNELS))
            targets->SetSel(-1);
        Click(copy, sallow::CSetupDlgScheduleCopy::IDC_COPY_CHANNEL);
    } else if (auto* special = dynamic_cast<sallow::CSetupDlgScheduleSpecial*>(&dialog)) {
        Click(special, ui::IDOK);
    }
    return ui::IDOK;
}

void DriveRecordPage(sallow::CTindraPage* page) {
    auto* record = dynamic_cast<sallow::CTindraRecord*>(page);
    if (!record || !record->ScheduleWindow()) return;
    using R = sallow::CTindraRecord;
    for (int d = 0; d < 7; ++d) {
        Click(record, R::IDC_DAY_FIRST + d);
        Click(record, R::IDC_MODE_FIRST + (d % 4) * 3 % R::kModeButtons);
        sallow::CScheduleWnd& grid = *record->ScheduleWindow();
        grid.SendMessage(win::WM_LBUTTONDOWN, 1, ui::MAKELPARAM(85 + 20 * d, 30 + 20 * d));
        grid.SendMessage(win::WM_MOUSEMOVE, 1, ui::MAKELPARAM(555, 500));
        grid.SendMessage(win::WM_MOUSEMOVE, 1, ui::MAKELPARAM(300 + 20 * d, 60 + 20 * d));
        grid.SendMessage(win::WM_LBUTTONUP, 0, ui::MAKELPARAM(300, 60));
    }
    for (win::UINT id : {R::IDC_RATE_CONTINUOUS, R::IDC_RATE_SENSOR, R::IDC_RATE_MOTION, R::IDC_DAY_COPY}) Click(record, id);
    Click(record, R::IDC_SPECIAL);
    Click(record, R::IDC_ADD);
    record->SpecialList().SelectionSet(0);
    Click(record, R::IDC_EDIT);
    Click(record, R::IDC_DELETE);
    record->SendMessage(WM_GRIDLIST_CLICK);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Gui gui;
    auto block = setup_host::MakeQdBlock("qd-16", nullptr);
    auto* words = reinterpret_cast<uint8_t*>(block.get());
    constexpr size_t kWords = kQdSetupDataSize / 4;
    for (size_t at = 0; at + 6 <= size; at += 6) {
        const size_t word = (data[at] | size_t{data[at + 1]} << 8) % kWords;
        std::memcpy(words + 4 * word, data + at + 2, 4);
    }
    const win::RECT rc = gui.host.AreaRect();
    block->header = SETUP_CALL_HEADER{{rc.left, rc.top, rc.right, rc.bottom}, gui.host.AreaHwnd(), 0,
                                      block->header.modelCode, block->header.langId, block->header.deviceWord};

    sallow::CSallowApp& app = sallow::CSallowApp::Get();
    if (app.CreateQuorra(block.get()) == 1) {
        for (int page = 0; page < sallow::PAGE_COUNT; ++page) app.QuorraSwitch(page, 0);
        sallow::CSallowDlg* frame = app.Frame();
        sallow::CTindraPage* user = frame->Page(sallow::PAGE_USER);
        sallow::CTindraPage* device = frame->Page(sallow::PAGE_DEVICE);
        ChooseEach(ControlOf<ui::CComboBox>(user, sallow::CTindraUser::IDC_USER_LIST), [user] {
            ChooseEach(ControlOf<ui::CComboBox>(user, sallow::CTindraUser::IDC_AUTO_LOGOUT));
            if (auto* all = ControlOf<ui::CButton>(user, sallow::CTindraUser::IDC_CHANNEL_ALL)) all->Click();
        });
        ChooseEach(ControlOf<ui::CComboBox>(device, sallow::CTindraDevice::IDC_CAMERA_LIST), [device] {
            ChooseEach(ControlOf<ui::CComboBox>(device, sallow::CTindraDevice::IDC_AUDIO_LIST));
        });
        DriveRecordPage(frame->Page(sallow::PAGE_RECORD));
        app.QuorraSwitch(sallow::PAGE_RECORD, 0);
    }
    std::vector<uint8_t> out(kQdSetupDataSize);
    app.DeleteQuorra(out.data(), 0);

    sallow::CSetupDlgFrameRate stream(sallow::FRAMERATE_STREAM, nullptr);
    stream.SetData(words + offsetof(QD_SETUP_DATA, channelCount));
    stream.SetAux(words + offsetof(QD_SETUP_DATA, recordFpsBudget));
    stream.SetBlock(block.get());
    stream.DoModal();
    return 0;
}
