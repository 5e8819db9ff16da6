#pragma once
// The load conversion: fills the fields of QD_SETUP_DATA that Load owns from
// the setup document, leaving every other byte as it was, and sets the
// parser's ntsc and modelVariant.
#include "libs/pallant/qd_setup_data.h"

#include <string>

namespace pallant {

class CQDParser;
class CSetupDocument;

void ConvertDocumentToBlock(CQDParser& parser, const CSetupDocument& doc, QD_SETUP_DATA& data);

// The event-filter words behind notify[0..7].
extern const int kNotifyFilterWords[8];
// The block's user slot of a user ID ("admin", "user1", "user2", "user3",
// compared without regard to case), or -1.
int UserSlotOf(const std::string& id);

}  // namespace pallant
