#pragma once
// The text the message list shows below its rows for the selected record:
// subject, from and the body with its English phrases in the chosen
// language.
#include "pexton/core/event_message.h"
#include "pexton/core/tray_texts.h"

#include <string>
#include <string_view>

namespace pexton {

// The body with every LF made CR LF and the report phrases translated in
// one pass. A body that begins with one word and the sentence "detected
// that an event has been occurred." (starting within its first 20
// characters) shows MESSAGE/TEXT1 in place of both, with that word in place
// of "DVR".
std::u16string ListBodyText(const CTrayTexts& texts, std::u16string_view body);

// NOTIFYDLG/SUBJECT display subject, CR LF CR LF, NOTIFYDLG/FROM from,
// CR LF CR LF, NOTIFYDLG/MESSAGE, CR LF, the translated body, CR LF.
std::u16string MessageDetailText(const CTrayTexts& texts, const CEventMessage& record);

}  // namespace pexton
