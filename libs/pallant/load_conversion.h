#pragma once
// The load conversion: fills the fields of QD_SETUP_DATA that Load owns from
// the setup document, leaving every other byte as it was, and sets the
// parser's ntsc and modelVariant.
#include "libs/pallant/qd_setup_data.h"

namespace pallant {

class CQDParser;
class CSetupDocument;

void ConvertDocumentToBlock(CQDParser& parser, const CSetupDocument& doc, QD_SETUP_DATA& data);

}  // namespace pallant
