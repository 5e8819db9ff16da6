#pragma once
// The PTZ records between the document's channels and the block. The two
// parser kinds keep the protocol code in different keys: kind 11 in the PTZ
// address key, kind 12 in the PTZ device key, the receiver address in the
// other one.
#include "libs/pallant/qd_setup_data.h"

namespace pallant {

class CSetupDocument;

void LoadPtzRecords(const CSetupDocument& doc, QD_SETUP_DATA& data, bool codeInAddressKey);
void SavePtzRecordsKind11(const QD_SETUP_DATA& data, CSetupDocument& doc);
void SavePtzRecordsKind12(const QD_SETUP_DATA& data, CSetupDocument& doc);

}  // namespace pallant
