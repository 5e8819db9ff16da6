/*
 * Holds the setup block between a host's create and delete calls, and the frame that edits it. The
 * host's block is copied twice: the pages edit the working copy, while the committed one changes
 * only when the user confirms at delete or the host sets a new block. CreateQuorra reads the call
 * header, makes the frame if needed and loads it; DeleteQuorra saves, asks, hands the committed
 * block back and tears everything down.
 */
#include "libs/sallow/sallow_app.h"

#include "imports/cadwen/lang_manager.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/modal_service.h"
#include "platform/win/secret_store.h"

#include <QApplication>

#include <cstring>

namespace sallow {

CSallowApp& CSallowApp::Get() {
    static CSallowApp app;
    return app;
}

CSallowApp::CSallowApp()
    : committed(std::make_unique<QD_SETUP_DATA>()),
      working(std::make_unique<QD_SETUP_DATA>()),
      m_pageMaker(MakeSallowPage) {
    // The body may wipe the copies because the initializer list has already allocated them.
    InitInstance();
}

CSallowApp::~CSallowApp() { ExitInstance(); }

void CSallowApp::InitInstance() {
    notifyWnd = 0;
    rect = win::RECT{};
    modelCode = 0;
    deviceWord = 0;
    langId = 0;
    frameCreated = false;
    frame.reset();
    WipeCopies();
}

void CSallowApp::WipeCopies() {
    // The copies hold the users' and the mail account's passwords in clear.
    win::WipeMemory(committed.get(), sizeof(QD_SETUP_DATA));
    win::WipeMemory(working.get(), sizeof(QD_SETUP_DATA));
}

void CSallowApp::ExitInstance() {
    if (qApp && ui::IsGuiThread()) frame.reset();
    else (void)frame.release();  // without the GUI its widgets cannot be deleted any more; the process ends
    frameCreated = false;
    WipeCopies();
}

win::HWND CSallowApp::GetMainWnd() const { return frame ? frame->GetSafeHwnd() : 0; }

int32_t CSallowApp::CreateQuorra(const void* setupBlock) {
    if (!setupBlock || !qApp || !ui::IsGuiThread()) return 0;
    SETUP_CALL_HEADER header;
    std::memcpy(&header, setupBlock, sizeof header);
    notifyWnd = header.notifyWnd;
    std::memcpy(&rect, header.rect, sizeof rect);
    modelCode = header.modelCode;
    // Only the low byte is kept: 0x1234 becomes 0x34.
    deviceWord = static_cast<uint8_t>(header.deviceWord & 0xFF);
    langId = header.langId;
    CLangManager::init(static_cast<int>(langId), 0);

    if (!frame) {
        frame = std::make_unique<CSallowDlg>(m_pageMaker);
        frameCreated = false;
    }
    // A frame whose window could not be made stays allocated with this flag false, so the next
    // call tries again. With the flag set, a repeated create only reloads, moves and shows the
    // frame.
    if (!frameCreated) {
        frameCreated = frame->CreateIn(ui::CWnd::FromHandle(header.parentWnd), rect) != FALSE;
        frame->notifyWnd = notifyWnd;
        if (!frameCreated) return 0;
    }
    SetSetupData(setupBlock);
    frame->MoveWindow(rect.left, rect.top, ui::RectWidth(rect), ui::RectHeight(rect), FALSE);
    frame->ShowWindow(ui::SW_SHOW);
    return 1;
}

int32_t CSallowApp::SetSetupData(const void* setupBlock) {
    if (setupBlock) {
        std::memcpy(committed.get(), setupBlock, sizeof(QD_SETUP_DATA));
        std::memcpy(working.get(), setupBlock, sizeof(QD_SETUP_DATA));
    }
    // A null block leaves both copies as they are, yet the frame is still pointed at the working
    // copy and reloaded from it.
    if (frame) {
        frame->SetBlock(working.get());
        frame->SetData(reinterpret_cast<uint8_t*>(working.get()) + offsetof(QD_SETUP_DATA, channelCount));
        frame->SetAux(working.get());
        frame->LoadData();
    }
    return 1;
}

int32_t CSallowApp::GetSetupData(void* outBlock) const {
    if (outBlock) std::memcpy(outBlock, committed.get(), sizeof(QD_SETUP_DATA));
    return 1;
}

int32_t CSallowApp::QuorraSwitch(int32_t index, int32_t arg) {
    if (frame) frame->OnSwitch(index, arg);
    return 1;
}

int32_t CSallowApp::DeleteQuorra(void* outBlock, int32_t) {
    if (!frame) {
        GetSetupData(outBlock);
        return 0;
    }
    int32_t result = 0;
    // Must come before the comparison, since it brings the pages' edits into the working copy.
    frame->SaveData();
    // The two copies started out byte for byte equal, so a difference anywhere in the block raises
    // the question.
    if (std::memcmp(working.get(), committed.get(), sizeof(QD_SETUP_DATA)) != 0) {
        const QString text = QString::fromStdU16String(CLangManager::LoadStr(u"MESSAGE", u"ID_MSG_SETUPCHANGE", u""));
        if (ui::MessageBox(frame.get(), text, "Confirm", ui::MB_OKCANCEL | ui::MB_ICONQUESTION) == ui::IDOK) {
            std::memcpy(committed.get(), working.get(), sizeof(QD_SETUP_DATA));
            result = 1;
        }
    }
    frame->ClosePopup();
    frame->ShowWindow(ui::SW_HIDE);
    // Has to precede WipeCopies, or the host would get a wiped block. After a refusal it receives
    // the committed block, without the edits, and the result stays 0.
    GetSetupData(outBlock);
    frame.reset();
    frameCreated = false;
    // Once handed back, the library keeps no copy of the passwords.
    WipeCopies();
    return result;
}

}  // namespace sallow
