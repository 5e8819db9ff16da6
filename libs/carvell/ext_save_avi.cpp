// The conversion of a finished export file into AVI files.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "imports/yarrik/common_api.h"
#include "libs/carvell/export_names.h"
#include "libs/carvell/ext_save.h"
#include "platform/win/byte_order.h"
#include "platform/win/last_error.h"
#include "platform/win/text_codec.h"

namespace carvell {

namespace {

constexpr uint64_t kSplitBytes = 1073741824;  // 1 GiB of record data per file

void Say(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// The recorder's zone in the stored record form, for files without one.
void ServerTimeZoneRecord(uint8_t out[kTimeZoneWordsSize]) {
    win::TIME_ZONE_INFORMATION zone{};
    CCommonAPI::GetServerTimeZone(zone);
    std::memset(out, 0, kTimeZoneWordsSize);
    auto start = [](uint8_t* at, const win::SYSTEMTIME& t) {
        at[0] = uint8_t(t.wMonth - 1);
        at[1] = uint8_t(t.wDay - 1);
        at[2] = uint8_t(t.wDayOfWeek);
        at[3] = uint8_t(t.wHour);
        at[4] = uint8_t(t.wMinute);
    };
    win::StoreLE32(out, uint32_t(-zone.Bias));
    start(out + 4, zone.DaylightDate);
    win::StoreLE32(out + 12, uint32_t(zone.StandardBias));
    start(out + 16, zone.StandardDate);
    win::StoreLE32(out + 24, uint32_t(zone.DaylightBias));
}

}  // namespace

int CEXTSave::ConvertToAVI(const std::u16string& expPath, const std::u16string& aviPath, int serverTime,
                           int standardCodes) {
    const std::string exp = win::Utf16ToUtf8(expPath);
    const std::string firstAvi = win::Utf16ToUtf8(aviPath);
    if (!m_reader.Open(exp)) {
        Say("Error: Unable to open input file\n");
        return 0;
    }
    // A conversion that fails leaves none of the AVI files it began.
    struct Finish {
        CExpFileReader& reader;
        CAviExportWriter& writer;
        std::vector<std::string> written;
        bool done = false;
        ~Finish() {
            writer.Close();
            reader.Close();
            std::error_code ec;
            if (!done)
                for (const std::string& path : written) std::filesystem::remove(path, ec);
        }
    } finish{m_reader, m_writer, {}};

    const int kind = m_reader.GetKind();
    tagAviCameraInfo camera{};
    const bool haveCamera = m_reader.GetCameraInfo(&camera) > 0;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kExpReadBufferSize]);
    if (!buffer) {
        Say("Error: Not enough memory\n");
        return 0;
    }
    while (m_reader.PreScan()) {
    }
    if (win::GetLastError() != kExpErrorEnd) {
        Say("Error: Invalid input file\n");
        return 0;
    }
    if (kind == 1) {
        finish.written.push_back(firstAvi);
        if (!m_writer.OpenClassic(firstAvi, kind, m_reader.GetPalFlag(), haveCamera ? &camera : nullptr)) {
            Say("Error: Unable to open output file\n");
            return 0;
        }
    }

    std::optional<std::string> nextPath = firstAvi;
    uint64_t bytes = 0;
    uint32_t width = 0, height = 0, codec = 0xFFFFFFFF;
    bool opened = kind == 1;
    bool haveAudioTime = false;
    int64_t lastAudioTime = 0;
    tagAviSourceFrame frame;
    for (;;) {
        // The end of the records, or a record that can no longer be read,
        // ends the conversion with what was written.
        if (!m_reader.ReadNext(buffer.get())) break;
        m_reader.MakeSourceFrame(&frame, buffer.get());
        if (frame.type != 1 && frame.type != 2) continue;  // neither picture nor sound: skipped whole
        if (frame.length == 0) continue;
        if (kind >= 2 && frame.type == 1 &&
            (!opened || frame.width != width || frame.height != height || frame.codec != codec ||
             bytes > kSplitBytes)) {
            if (!m_writer.Close()) {
                Say("Error: Unable to write output file\n");
                return 0;
            }
            bytes = 0;
            width = frame.width;
            height = frame.height;
            codec = frame.codec;
            if (nextPath) finish.written.push_back(*nextPath);
            if (!nextPath || !m_writer.Open(*nextPath, kind, standardCodes ? int(codec) : -1, int(width), int(height),
                                            haveCamera ? &camera : nullptr)) {
                Say("Error: Unable to open output file\n");
                return 0;
            }
            opened = true;
            uint8_t zone[kTimeZoneWordsSize];
            if (!m_reader.GetTimeZoneRecord(zone)) ServerTimeZoneRecord(zone);
            m_writer.SetTimeZoneRecord(zone);
            m_writer.SetServerTimeFlag(serverTime);
            nextPath = NextAviName(exp, firstAvi);
        }
        if (!opened) continue;  // audio before the first picture of a timed file
        if (kind == 1 && frame.type == 2) {
            if (haveAudioTime && frame.time == lastAudioTime) continue;
            haveAudioTime = true;
            lastAudioTime = frame.time;
        }
        if (!m_writer.WriteFrame(frame)) {
            Say("Error: Unable to write output file\n");
            return 0;
        }
        bytes += uint64_t(frame.length);
    }
    // The last of the file is written as it closes.
    if (!m_writer.Close()) {
        Say("Error: Unable to write output file\n");
        return 0;
    }
    finish.done = true;
    Say("Status: General success\n");
    return 1;
}

}  // namespace carvell
