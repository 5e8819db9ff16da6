/*
 * Answers for kind 11 what the shared parser leaves open: the frame budget, the time-zone offsets
 * and the PTZ key order.
 */
#include "libs/pallant/kind_tables.h"
#include "libs/pallant/ptz_conversion.h"
#include "libs/pallant/qd_parser.h"

namespace pallant {

CQDParser11::CQDParser11() : CQDParser(11) {}

// Unlike kind 12, modelVariant plays no part; the loaded video standard alone decides.
uint32_t CQDParser11::RecordFpsBudget() const { return ntsc ? 120 : 100; }

int32_t CQDParser11::GmtOffsetOf(int32_t timeZoneIndex) const {
    return GmtOffsetIn(kTimeZoneMinutes11, kTimeZones11, timeZoneIndex);
}

void CQDParser11::LoadPtz(const CSetupDocument& doc, QD_SETUP_DATA& data) const {
    LoadPtzRecords(doc, data, /*codeInAddressKey=*/true);
}

void CQDParser11::SavePtz(const QD_SETUP_DATA& data, CSetupDocument& doc) const { SavePtzRecordsKind11(data, doc); }

}  // namespace pallant
