// A setup block as a host may hand it over. The first input byte picks what is
// done with the pages; the rest patches the built 16-camera block, six bytes a
// patch (a little-endian 16-bit word index into the block, taken modulo its
// 5,773 words, and the 32-bit word to put there).
// The frame is made offscreen once and kept, its pages reading and writing one
// block that each input fills anew. By the first byte: the pages created again
// on the block (the frame found, as on a host's second create: every page
// loads it) and each entered; every user shown with each auto-logout entry;
// every camera shown with each audio entry; on the Record page every day and
// mode chosen and painted, a special day added, the first edited and deleted
// (or, by the byte, the same clicks begun in the special-day mode, where the
// day buttons and the list's buttons are off and the painting goes to the
// special day); one of the three frame-rate dialogs (one list cell, picked by
// the byte, set to its last and first entry) or the copy dialog; or the
// network-streaming dialog (the System page's) run the same way on the block
// itself. A page driven alone loads the block when it is entered and writes
// its controls back afterwards, as at close; a block whose call header differs
// from the one the frame was made with creates the pages again first, so no
// input depends on those before it.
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
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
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
        // Qt makes its font database on the first look at a font and ends it
        // among the exit handlers, in the reverse order of their making. Made
        // here, before the library object, it outlives that object, whose end
        // still lays out and hides the pages' widgets.
        (void)QFontMetrics(QApplication::font()).height();
        modal.onDialog = DrivePopup;
        gestures = std::make_unique<QWidget>();
        gestures->grabGesture(Qt::PanGesture);
    }
    // Qt keeps the gestures of a destroyed scroll area (the popups' lists)
    // until the next event it looks at for gestures; such an event at the end
    // of each input ends them there, so that no input seems to keep (and is
    // run again to look for a leak) what the one before it made.
    void EndDeadGestures() {
        QEvent none(QEvent::None);
        QCoreApplication::sendEvent(gestures.get(), &none);
    }
    // At exit, as a GUI program ends (the library object, made after this
    // one, has gone first): windows, the GUI thread's queue, the application.
    ~Gui() {
        host.DestroyWindow();
        gestures.reset();
        ui::ShutdownGuiThread();
        delete app;
    }
    int argc = 1;
    char name[16] = "fuzz";
    char* argv[2] = {name, nullptr};
    QApplication* app;
    setup_host::CSetupHostWindow host;
    ui::CTestModalService modal;        // every question answered with its first button
    std::unique_ptr<QWidget> gestures;  // never shown: only takes part in Qt's gesture handling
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

// What the first byte picks beside the drive: the cell of the frame-rate
// dialogs that is driven; for the schedule drive, by its lowest bit, whether
// it begins in the special-day mode.
int g_variant = 0;

// The popups of the Record page, driven as a user would.
int DrivePopup(ui::CDialog& dialog) {
    if (auto* rates = dynamic_cast<sallow::CSetupDlgFrameRate*>(&dialog)) {
        CExtGridList& grid = rates->Page().Grid();
        const int rows = grid.RowCountGet(), columns = grid.ColumnCountGet();
        if (rows > 0 && columns > 1) {
            const int row = g_variant % rows, column = 1 + g_variant / rows % (columns - 1);
            if (auto* cell = dynamic_cast<CDvrGridCellComboBox*>(grid.GridCellGet(column, row)))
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

void PaintSchedule(sallow::CTindraRecord* record) {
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
    Click(record, R::IDC_SPECIAL);
    Click(record, R::IDC_ADD);
    record->SpecialList().SelectionSet(0);
    Click(record, R::IDC_EDIT);
    Click(record, R::IDC_DELETE);
    record->SendMessage(WM_GRIDLIST_CLICK);
}

enum Drive { kCreate, kUsers, kCameras, kSchedule, kContinuous, kSensor, kMotion, kDayCopy, kStream, kDrives };

// The page a drive works on.
int PageOf(Drive drive) {
    switch (drive) {
    case kUsers: return sallow::PAGE_USER;
    case kCameras: return sallow::PAGE_DEVICE;
    default: return sallow::PAGE_RECORD;
    }
}

void DrivePage(sallow::CSallowDlg* frame, Drive drive) {
    sallow::CTindraPage* user = frame->Page(sallow::PAGE_USER);
    sallow::CTindraPage* device = frame->Page(sallow::PAGE_DEVICE);
    auto* record = dynamic_cast<sallow::CTindraRecord*>(frame->Page(sallow::PAGE_RECORD));
    using R = sallow::CTindraRecord;
    switch (drive) {
    case kUsers:
        ChooseEach(ControlOf<ui::CComboBox>(user, sallow::CTindraUser::IDC_USER_LIST), [user] {
            ChooseEach(ControlOf<ui::CComboBox>(user, sallow::CTindraUser::IDC_AUTO_LOGOUT));
            if (auto* all = ControlOf<ui::CButton>(user, sallow::CTindraUser::IDC_CHANNEL_ALL)) all->Click();
        });
        break;
    case kCameras:
        ChooseEach(ControlOf<ui::CComboBox>(device, sallow::CTindraDevice::IDC_CAMERA_LIST),
                   [device] { ChooseEach(ControlOf<ui::CComboBox>(device, sallow::CTindraDevice::IDC_AUDIO_LIST)); });
        break;
    case kSchedule:
        if (record && record->ScheduleWindow()) {
            if (g_variant & 1) Click(record, R::IDC_SPECIAL);
            PaintSchedule(record);
        }
        break;
    case kContinuous:
    case kSensor:
    case kMotion:
    case kDayCopy: {
        const win::UINT buttons[] = {R::IDC_RATE_CONTINUOUS, R::IDC_RATE_SENSOR, R::IDC_RATE_MOTION, R::IDC_DAY_COPY};
        if (record) Click(record, buttons[drive - kContinuous]);
        break;
    }
    default: break;
    }
}

// Points the frame and its pages at the block.
void UseBlock(sallow::CSallowDlg* frame, QD_SETUP_DATA* block) {
    frame->SetBlock(block);
    frame->SetData(reinterpret_cast<uint8_t*>(block) + offsetof(QD_SETUP_DATA, channelCount));
    frame->SetAux(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static Gui gui;
    // The popups an input met are forgotten when it ends, however it ends:
    // kept, they would grow with every input and each would be taken for a
    // leak (and run again to look for one). Their dead gestures end there too.
    struct ForgetPopups {
        Gui& gui;
        ~ForgetPopups() {
            gui.modal.boxes.clear();
            gui.modal.dialogs.clear();
            gui.EndDeadGestures();
        }
    } forget{gui};
    static const std::unique_ptr<QD_SETUP_DATA> built = setup_host::MakeQdBlock("qd-16", nullptr);
    static const auto block = std::make_unique<QD_SETUP_DATA>();  // what the pages read and write
    const auto drive = static_cast<Drive>(data[0] % kDrives);
    g_variant = data[0] / kDrives;
    ++data;
    --size;
    std::memcpy(block.get(), built.get(), sizeof(QD_SETUP_DATA));
    auto* words = reinterpret_cast<uint8_t*>(block.get());
    constexpr size_t kWords = kQdSetupDataSize / 4;
    for (size_t at = 0; at + 6 <= size; at += 6) {
        const size_t word = (data[at] | size_t{data[at + 1]} << 8) % kWords;
        std::memcpy(words + 4 * word, data + at + 2, 4);
    }
    const win::RECT rc = gui.host.AreaRect();
    block->header = SETUP_CALL_HEADER{{rc.left, rc.top, rc.right, rc.bottom},
                                      gui.host.AreaHwnd(),
                                      0,
                                      block->header.modelCode,
                                      block->header.langId,
                                      block->header.deviceWord};

    sallow::CSallowApp& app = sallow::CSallowApp::Get();
    if (drive == kStream) {
        sallow::CSetupDlgFrameRate stream(sallow::FRAMERATE_STREAM, nullptr);
        stream.SetData(words + offsetof(QD_SETUP_DATA, channelCount));
        stream.SetAux(words + offsetof(QD_SETUP_DATA, recordFpsBudget));
        stream.SetBlock(block.get());
        stream.DoModal();
    } else {
        const bool sameHeader = app.FrameCreated() && app.ModelCode() == block->header.modelCode &&
                                app.LangId() == block->header.langId &&
                                app.DeviceWord() == (block->header.deviceWord & 0xFF);
        if (drive == kCreate || !sameHeader) {
            if (app.CreateQuorra(block.get()) != 1) return 0;
            UseBlock(app.Frame(), block.get());
        }
        sallow::CSallowDlg* frame = app.Frame();
        if (drive == kCreate) {
            for (int page = 0; page < sallow::PAGE_COUNT; ++page) app.QuorraSwitch(page, 0);
            frame->SaveData();
        } else {
            app.QuorraSwitch(PageOf(drive), 0);
            DrivePage(frame, drive);
            frame->Page(PageOf(drive))->SaveData();
        }
        frame->ClosePopup();
        // The special-day list is left empty, as each load of the page
        // fills it anew: rows and a selection kept from one input are freed
        // by the next one's load, so that an input would seem to keep (and
        // be run again to look for a leak) what the one before it made.
        // The special-day mode is left off as well, as the page starts: kept
        // on, it would disable the day buttons the next schedule drive clicks.
        if (auto* record = dynamic_cast<sallow::CTindraRecord*>(frame->Page(sallow::PAGE_RECORD))) {
            if (auto* special = ControlOf<ui::CButton>(record, sallow::CTindraRecord::IDC_SPECIAL);
                special && special->GetCheck() == ui::BST_CHECKED)
                special->Click();
            record->SpecialList().SelectionSet(-1);
            record->SpecialList().RowRemoveAll();
        }
    }
    // What the pages posted (repaints, deferred deletes) is handled before
    // the next input, as the host's event loop would.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
