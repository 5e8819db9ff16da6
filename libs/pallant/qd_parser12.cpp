#include "libs/pallant/kind_tables.h"
#include "libs/pallant/ptz_conversion.h"
#include "libs/pallant/qd_parser.h"

namespace pallant {

CQDParser12::CQDParser12() : CQDParser(12) {}

// Model variant 1 ("TK6981N") records half the frames, variant 2 ("TK8557")
// has no budget of this kind.
uint32_t CQDParser12::RecordFpsBudget() const {
    switch (modelVariant) {
    case 0: return ntsc ? 480 : 400;
    case 1: return ntsc ? 240 : 200;
    default: return 0;
    }
}

int32_t CQDParser12::GmtOffsetOf(int32_t timeZoneIndex) const {
    return GmtOffsetIn(kTimeZoneMinutes12, kTimeZones12, timeZoneIndex);
}

void CQDParser12::LoadPtz(const CSetupDocument& doc, QD_SETUP_DATA& data) const {
    LoadPtzRecords(doc, data, /*codeInAddressKey=*/false);
}

void CQDParser12::SavePtz(const QD_SETUP_DATA& data, CSetupDocument& doc) const { SavePtzRecordsKind12(data, doc); }

}  // namespace pallant
