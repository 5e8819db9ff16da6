/*
 * Copies each camera's PTZ settings between its channel record and the block, checking the
 * protocol code against the rows of kPtzProtocols on the way. One loader serves both parser kinds
 * through a flag, while each kind has its own saver, as their rules for an unset protocol differ.
 * The savers do not read enabled or repeatMs from the block.
 */
#include "libs/pallant/ptz_conversion.h"

#include "libs/pallant/kind_tables.h"
#include "libs/pallant/profile_file.h"
#include "libs/pallant/setup_document.h"

#include "platform/win/byte_order.h"
#include "platform/win/text_codec.h"

namespace pallant {

namespace {

constexpr size_t kBaudWordAt = 64;
constexpr size_t kPortWord84At = 84;

void SetRowName(ChannelRecord& ch, int row) {
    CopyAnsiText(ch.ptzName, sizeof ch.ptzName, win::Utf16ToAnsi(kPtzProtocols[row].name));
}

// Overwrites two words inside the stored port structure and leaves its other bytes alone, so what
// was loaded there survives a save.
void SavePortWords(const PTZ_SETUP& p, ChannelRecord& ch) {
    win::StoreLE32(ch.ptzPort + kBaudWordAt, p.baudCode);
    win::StoreLE32(ch.ptzPort + kPortWord84At, p.portWord84);
}

}  // namespace

void LoadPtzRecords(const CSetupDocument& doc, QD_SETUP_DATA& data, bool codeInAddressKey) {
    for (int i = 0; i < kMaxCameras; ++i) {
        const ChannelRecord& ch = doc.cameras.channels[i];
        PTZ_SETUP& p = data.ptz[i];
        const int32_t code = codeInAddressKey ? ch.ptzAddress : ch.ptzDevice;
        const int32_t address = codeInAddressKey ? ch.ptzDevice : ch.ptzAddress;
        int row = PtzProtocolRowOf(code);
        // With a code the table lacks, the block gets the code and repeat time of row 0, not the
        // unknown number.
        if (row < 0) row = 0;
        p.enabled = static_cast<uint32_t>(ch.ptzSupport);
        p.protocol = kPtzProtocols[row].code;
        p.repeatMs = static_cast<uint32_t>(kPtzProtocols[row].repeatMs);
        p.address = static_cast<uint32_t>(address);
        p.baudCode = win::LoadLE32(ch.ptzPort + kBaudWordAt);
        p.portWord84 = win::LoadLE32(ch.ptzPort + kPortWord84At);
    }
}

void SavePtzRecordsKind11(const QD_SETUP_DATA& data, CSetupDocument& doc) {
    for (int c = 0; c < kMaxCameras; ++c) {
        const PTZ_SETUP& p = data.ptz[c];
        ChannelRecord& ch = doc.cameras.channels[c];
        int row = PtzProtocolRowOf(p.protocol);
        ch.ptzSupport = p.protocol > -1 ? 1 : 0;
        if (row < 0) {
            ch.ptzName[0] = '\0';
            row = 0;
        } else {
            SetRowName(ch, row);
        }
        ch.ptzDevice = static_cast<int32_t>(p.address);
        ch.ptzAddress = kPtzProtocols[row].code;
        SavePortWords(p, ch);
    }
}

void SavePtzRecordsKind12(const QD_SETUP_DATA& data, CSetupDocument& doc) {
    for (int c = 0; c < kMaxCameras; ++c) {
        const PTZ_SETUP& p = data.ptz[c];
        ChannelRecord& ch = doc.cameras.channels[c];
        int row = PtzProtocolRowOf(p.protocol);
        // Row 0 counts as no protocol name here, while kind 11 writes that row's name.
        if (row <= 0) {
            ch.ptzName[0] = '\0';
            row = 0;
        } else {
            SetRowName(ch, row);
        }
        ch.ptzAddress = static_cast<int32_t>(p.address);
        ch.ptzDevice = kPtzProtocols[row].code;
        // An address of 0xFFFFFFFF becomes -1 in the cast and switches PTZ off, as does a row with
        // a negative code.
        if (ch.ptzAddress < 0 || ch.ptzDevice < 0) {
            ch.ptzSupport = 0;
            ch.ptzAddress = 0;
            ch.ptzDevice = -1;
            ch.ptzName[0] = '\0';
        } else {
            ch.ptzSupport = 1;
        }
        SavePortWords(p, ch);
    }
}

}  // namespace pallant
