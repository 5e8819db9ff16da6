/*
 * Adapts CMainFrame to the application object and extends its options, so that the window's
 * destruction first runs the caller's own handler, if there is one, and then posts the quit
 * message.
 */
#include "orvik/ui/app_main_frame.h"

#include "orvik/core/site_info.h"
#include "platform/win/message_queue.h"

namespace orvik {

namespace {

MainFrameOptions WithLoopEnd(MainFrameOptions options) {
    auto destroyed = std::move(options.onWindowDestroyed);
    options.onWindowDestroyed = [destroyed] {
        if (destroyed) destroyed();
        win::PostQuitMessage(0);
    };
    return options;
}

}  // namespace

CAppMainFrame::CAppMainFrame(IClientApp& app, MainFrameOptions options)
    : m_frame(app, WithLoopEnd(std::move(options))) {}

int CAppMainFrame::GetSiteCount() const { return const_cast<CMainFrame&>(m_frame).GetSiteStore().GetSiteCount(); }

}  // namespace orvik
