#pragma once
// The save conversion: carries the editable fields of QD_SETUP_DATA into
// the setup document; everything else in the document keeps what the last
// Load left, so the file written is the downloaded setup with the edits.
#include "libs/pallant/qd_setup_data.h"

namespace pallant {

class CQDParser;
class CSetupDocument;

void ConvertBlockToDocument(const CQDParser& parser, const QD_SETUP_DATA& data, CSetupDocument& doc);

}  // namespace pallant
