#pragma once
// The live log page of a logged-on program: the site chosen in the site
// tree, the page opened and today's log searched as the user does.
#include "orvik/panels/tab_log_dlg.h"
#include "orvik/program/tests/program_session.h"

namespace programtest {

// The page once it lists the first answer; null when the log-on does not
// come within 30 s or the answer within `answerMs`.
orvik::CTabLogDlgEx* SearchTodaysLog(CProgramSession& session, unsigned answerMs);

}  // namespace programtest
