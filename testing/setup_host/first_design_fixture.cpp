/*
 * Builds the exchange files of the named first-design recorders from an in-memory setup.cfg image.
 * A fixture name picks the device description, the byte order and the number of cameras painted;
 * then the week, the shared network and system values and, for sixteen cameras, the camera and
 * service settings are laid over the zeroed sections before three files are written. Every section
 * setter goes through one bounds check and drops a write that doesn't fit, without any report.
 * Later steps replace earlier values, so the shared values must be written before the services.
 */
#include "testing/setup_host/first_design_fixture.h"

#include "testing/setup_host/ex2555_fixture.h"

#include "common/setup_pages/setup_password.h"
#include "platform/win/byte_order.h"

#include <array>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace setup_host {

using namespace quorra;

CFirstDesignSetupCfg::CFirstDesignSetupCfg(bool hostOrder) : m_bHostOrder(hostOrder), m_image(kSetupCfgSize, 0) {
    for (size_t i = 0; i < sizeof(SETUP_CFG_IMAGE::head); ++i) m_image[i] = static_cast<uint8_t>(0xA0 + i);
}

// The single range check behind the setters and GetU32: the whole span must lie inside the
// section, not just its first byte. Null means out of range. It doesn't know about fields, so a
// caller must keep a text within its own field.
uint8_t* CFirstDesignSetupCfg::At(SetupSection section, size_t offset, size_t size) {
    if (section < 0 || section >= SECTION_COUNT) return nullptr;
    const SetupSectionSpan span = kSetupSections[section];
    return offset + size <= span.size ? m_image.data() + span.offset + offset : nullptr;
}

// The last argument of Store32 asks for big-endian, hence the negated flag.
void CFirstDesignSetupCfg::SetU32(SetupSection section, size_t offset, uint32_t value) {
    if (uint8_t* p = At(section, offset, 4)) win::Store32(p, value, !m_bHostOrder);
}

void CFirstDesignSetupCfg::SetU16(SetupSection section, size_t offset, uint16_t value) {
    if (uint8_t* p = At(section, offset, 2)) win::Store16(p, value, !m_bHostOrder);
}

// Copies exactly the given bytes: no terminator is added and a longer old text keeps its tail.
// Bytes that would pass the section's end are not cut; nothing is written at all.
void CFirstDesignSetupCfg::SetBytes(SetupSection section, size_t offset, std::string_view bytes) {
    if (uint8_t* p = At(section, offset, bytes.size())) std::memcpy(p, bytes.data(), bytes.size());
}

void CFirstDesignSetupCfg::SetPassword(SetupSection section, size_t offset, size_t lengthOffset,
                                       std::u16string_view password) {
    // The field is zeroed and written at full size, so a shorter password leaves nothing of a
    // longer one before it. DescribeServices relies on this when it replaces the ADMIN password.
    std::array<uint8_t, kNetPasswordSize> field{};
    uint32_t length = 0;
    setup_pages::CSetupPassword cipher;
    cipher.Store(password, field.data(), field.size(), &length);
    SetBytes(section, offset, std::string_view(reinterpret_cast<const char*>(field.data()), field.size()));
    SetU32(section, lengthOffset, length);
}

uint32_t CFirstDesignSetupCfg::GetU32(SetupSection section, size_t offset) const {
    // The cast only lets a const reader share At; nothing is written through the pointer. An
    // out-of-range read gives 0, the same as a stored zero.
    const uint8_t* p = const_cast<CFirstDesignSetupCfg*>(this)->At(section, offset, 4);
    return p ? win::Load32(p, !m_bHostOrder) : 0;
}

std::vector<uint8_t> CFirstDesignSetupCfg::Section(SetupSection section) const {
    if (section < 0 || section >= SECTION_COUNT) return {};
    const SetupSectionSpan span = kSetupSections[section];
    return std::vector<uint8_t>(m_image.begin() + static_cast<long>(span.offset),
                                m_image.begin() + static_cast<long>(span.offset + span.size));
}

// Two hours share a byte, the even one in the low half and the odd one in the high half, and the
// other half is kept. Hour 8 with mode 2 and hour 9 with mode 12 both go to byte 4 of the camera's
// record, which becomes 0xC2. Only the low four bits of `mode` count.
void CFirstDesignSetupCfg::SetHalfByte(size_t sectionOffset, int camera, int hour, int mode) {
    if (camera < 0 || camera >= kScheduleCameras || hour < 0 || hour >= 24) return;
    uint8_t* b = At(SECTION_SCHEDULE, sectionOffset + kCameraRecordSize * camera + hour / 2, 1);
    if (!b) return;
    const uint8_t nibble = static_cast<uint8_t>(mode & 0x0F);
    *b = hour % 2 == 0 ? static_cast<uint8_t>((*b & 0xF0) | nibble) : static_cast<uint8_t>((*b & 0x0F) | (nibble << 4));
}

void CFirstDesignSetupCfg::SetWeekdayMode(int day, int camera, int hour, int mode) {
    // The day is checked here because SetHalfByte sees only an offset: a wrong day could still
    // fall inside the section and change other schedule data.
    if (day >= 0 && day < 7) SetHalfByte(kWeekdaysAt + kDaySize * day, camera, hour, mode);
}

void CFirstDesignSetupCfg::SetSpecialDay(int slot, std::string_view name, int year, int month, int day) {
    if (slot < 0 || slot >= kSpecialSlots) return;
    const size_t at = kSpecialSlotsAt + kSpecialSlotSize * slot;
    // The whole name field is cleared first, as SetBytes would leave the tail of a longer old
    // name. The new name is cut one byte short, so a zero always ends it.
    SetBytes(SECTION_SCHEDULE, at + kSlotNameAt, std::string(kSlotNameSize, '\0'));
    SetBytes(SECTION_SCHEDULE, at + kSlotNameAt, name.substr(0, kSlotNameSize - 1));
    // Year in the upper half, then month and day in a byte each: 25 February 2015 becomes
    // 0x07DF0219.
    SetU32(SECTION_SCHEDULE, at + kSlotDateAt, static_cast<uint32_t>(year << 16 | month << 8 | day));
}

void CFirstDesignSetupCfg::SetSpecialDayMode(int slot, int camera, int hour, int mode) {
    // A slot holds its own day of hours, laid out like a weekday, so the same half-byte writer
    // serves both.
    if (slot >= 0 && slot < kSpecialSlots)
        SetHalfByte(kSpecialSlotsAt + kSpecialSlotSize * slot + kSlotScheduleAt, camera, hour, mode);
}

namespace {

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // An existing file is replaced, but a missing folder is not created: the open fails, the write
    // does nothing and the result is false.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

// A working week: continuous by day, motion at night, sensor and event
// recording on some cameras, the weekend quieter; two holidays.
CFirstDesignSetupCfg PaintedWeek(bool hostOrder, int cameras) {
    CFirstDesignSetupCfg cfg(hostOrder);
    for (int d = 0; d < 7; ++d) {
        const bool weekend = d == 0 || d == 6;
        for (int c = 0; c < cameras; ++c)
            for (int h = 0; h < 24; ++h) {
                // The base mode, which the lines below replace for some cameras and hours. No hour
                // of a camera meets two of those replacements, so their order doesn't matter. With
                // nine cameras, camera 8 gets 0 before 6:00, 4 at 6:00 and 7:00, then the base.
                int mode = h >= 8 && h < 18 ? (weekend ? 8 : 2) : 8;
                if (c % 3 == 1 && h >= 18) mode = 12;
                if (c % 3 == 2 && h >= 6 && h < 8) mode = 4;
                if (c == 0 && h >= 12 && h < 14) mode = weekend ? 14 : 6;
                if (c == cameras - 1 && h < 6) mode = 0;
                if (c == 3 && h >= 20) mode = 10;
                cfg.SetWeekdayMode(d, c, h, mode);
            }
    }
    cfg.SetSpecialDay(0, "New Year", 2015, 1, 1);
    cfg.SetSpecialDay(1, "Founding Day", 2015, 2, 25);
    // Both days have mode 12 from 10:00 up to 16:00; outside it the first day has 8 and the second
    // 0.
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < cameras; ++c)
            for (int h = 0; h < 24; ++h) cfg.SetSpecialDayMode(s, c, h, h >= 10 && h < 16 ? 12 : s == 0 ? 8 : 0);
    return cfg;
}

// Sixteen cameras with their names, PTZ and motion settings, a motion area
// on the first cameras, frame rates, sensor inputs and the display settings.
void DescribeCameras(CFirstDesignSetupCfg& cfg) {
    // Works on a fixed sixteen cameras whatever the recorder has, so it is called only for the
    // sixteen-camera fixture. The names are stored without a terminator and end at the image's
    // zeros.
    const char* const names[16] = {"Entrance", "Lobby",  "Car Park",  "Loading Bay", "Stairs A", "Stairs B",
                                   "Office",   "Vault",  "Corridor",  "Reception",   "Yard",     "Gate",
                                   "Roof",     "Garage", "Back Door", "Store Room"};
    for (int c = 0; c < 16; ++c) {
        const size_t name = kNameRecordsAt + kNameRecordSize * c;
        cfg.SetBytes(SECTION_CAMERA, name, names[c]);
        // Cameras 0 to 7 get 1 to 8, the others 0. The string is built with an explicit length
        // because a zero byte in a plain literal would end the text there.
        cfg.SetBytes(SECTION_CAMERA, name + kAudioAt, std::string(1, char(c < 8 ? c + 1 : 0)));
        const size_t ptz = kPtzRecordsAt + kPtzRecordSize * c;
        cfg.SetBytes(SECTION_CAMERA, ptz, std::string{char(c % 3), char(c + 1), char(c % 3), char(3)});
        // Twelve bytes a camera, starting 20 bytes into the block: camera 2 begins at 44 with the
        // bytes 2 and 2, then the numbers 5 at +2 and 2 at +6. The other bytes stay zero.
        const size_t continuous = kFrameRateBlockAt + 20 + 12 * c;
        cfg.SetBytes(SECTION_CAMERA, continuous, std::string{char(c % 3), char(c % 5)});
        cfg.SetU16(SECTION_CAMERA, continuous + 2, static_cast<uint16_t>(3 + c % 4));
        cfg.SetU16(SECTION_CAMERA, continuous + 6, 2);
        const size_t motion = kMotionRecordsAt + kMotionRecordSize * c;
        // Cameras 3, 7, 11 and 15 get 0 in the first byte, the others 5 to 9; camera 6 gets 6 and
        // 6.
        cfg.SetBytes(SECTION_EVENT, motion, std::string{char(c % 4 == 3 ? 0 : 5 + c % 5), char(c % 9)});
        cfg.SetBytes(SECTION_EVENT, motion + kMotionPresetAt, std::string{0, char(c % 3 == 0 ? 0 : c)});
        const size_t sensor = kSensorRecordsAt + kSensorRecordSize * c;
        cfg.SetBytes(SECTION_EVENT, sensor, std::string{char(c % 2), char(c % 9)});
        // Camera numbers are stored from 1 here, while the loop counts from 0.
        cfg.SetU32(SECTION_EVENT, sensor + kSensorCameraAt, static_cast<uint32_t>(c + 1));
        cfg.SetBytes(SECTION_EVENT, sensor + kSensorPresetAt, std::string{0, char(c % 4 == 0 ? 0 : c + 1)});
    }
    // A doorway and a counter for camera 0, a window band for camera 1:
    // 30 two-byte cells a row, the shown ones 1..28.
    for (int r = 0; r < 24; ++r)
        for (int k = 0; k < 28; ++k) {
            // One bit per camera, bit 0 for camera 0 and bit 1 for camera 1, so a cell can belong
            // to several cameras.
            uint16_t mask = 0;
            if (r >= 6 && r < 20 && k >= 4 && k < 10) mask |= 1;
            if (r >= 14 && r < 18 && k >= 16 && k < 26) mask |= 1;
            if (r < 5 && k >= 2) mask |= 2;
            // The added 1 skips the unshown first column: row 6, k 4 lands at byte 2 * (180 + 1 +
            // 4) = 370 of the areas. Empty cells need no write because the image starts zeroed.
            if (mask) cfg.SetU16(SECTION_EVENT, kMotionAreasAt + 2 * (30 * r + 1 + k), mask);
        }
    cfg.SetU32(SECTION_EVENT, kAlarmReleaseAt, 1);
    cfg.SetU32(SECTION_EVENT, kSystemAlarmOutAt, 2);
    cfg.SetBytes(SECTION_DISPLAY, kOsdLanguageAt, std::string{0, 1, 1});
    // Parentheses and braces differ here: `(1, 2)` is one byte of value 2, while `{1, 4}` below is
    // two bytes, 1 and 4.
    cfg.SetBytes(SECTION_DISPLAY, kMainDwellAt, std::string(1, 2));
    cfg.SetBytes(SECTION_DISPLAY, kSpotDwellAt, std::string{1, 4});
}

// What every recorder has: its TCP/IP values, the SMTP and emergency ports,
// a daylight-saving rule (the last Sunday of March to the last of October)
// and the administrator.
void DescribeNetworkAndSystem(CFirstDesignSetupCfg& cfg) {
    // Runs for every fixture. The SMTP port, the second emergency port and the ADMIN password set
    // here are defaults that DescribeServices replaces.
    cfg.SetU16(SECTION_NETWORK, kNetTcpPortAt, 9001);
    cfg.SetU16(SECTION_NETWORK, kNetWebPortAt, 80);
    const char* const addresses[kNetAddressTexts] = {"192.168.0.120", "255.255.255.0", "192.168.0.1", "192.168.0.1",
                                                     "8.8.8.8"};
    for (int i = 0; i < kNetAddressTexts; ++i)
        cfg.SetBytes(SECTION_NETWORK, kNetAddressTextsAt + kNetAddressTextSize * i, addresses[i]);
    cfg.SetU16(SECTION_NETWORK, kNetBandwidthAt, 4);
    cfg.SetU16(SECTION_NETWORK, kNetSmtpPortAt, 25);
    // Every server entry gets a port, even where no address is set and the emergency switch stays
    // zero.
    for (int i = 0; i < kNetEmergencyServers; ++i)
        cfg.SetU16(SECTION_NETWORK, kNetEmergencyAt + kNetEmergencySize * i + kEmergencyPortAt, 9002);

    cfg.SetBytes(SECTION_SYSTEM, kSysTimeZoneAt, std::string(1, char(13)));
    // One write covers both ends of the rule, four bytes each. Months count from 0: 2 is March and
    // 9 is October.
    cfg.SetBytes(SECTION_SYSTEM, kSysDaylightStartAt, std::string{2, 4, 0, 2, 9, 4, 0, 3});
    cfg.SetU16(SECTION_SYSTEM, kSysPartitionAt, 3);
    cfg.SetBytes(SECTION_SYSTEM, kSysOverwriteAt, std::string{3, 1});
    cfg.SetBytes(SECTION_SYSTEM, kSysUsersAt + kUserIdAt, "ADMIN");
    cfg.SetPassword(SECTION_SYSTEM, kSysUsersAt + kUserPasswordAt, kSysUsersAt + kUserPasswordLengthAt, u"1111");
}

// A recorder that mails, reports to two emergency servers, has a DDNS
// account, SNMP and RTSP, takes its time from its own server and has three users.
void DescribeServices(CFirstDesignSetupCfg& cfg) {
    cfg.SetU16(SECTION_NETWORK, kNetSnmpPortAt, 161);
    cfg.SetBytes(SECTION_NETWORK, kNetSnmpCommunityAt, "public");
    cfg.SetU16(SECTION_NETWORK, kNetRtspPortAt, 554);
    cfg.SetBytes(SECTION_NETWORK, kNetMailOnAt, std::string(1, 1));
    // Replaces the port 25 that DescribeNetworkAndSystem stored.
    cfg.SetU16(SECTION_NETWORK, kNetSmtpPortAt, 587);
    cfg.SetBytes(SECTION_NETWORK, kNetSmtpServerAt, "smtp.example.net");
    cfg.SetBytes(SECTION_NETWORK, kNetSmtpUserAt, "recorder");
    cfg.SetPassword(SECTION_NETWORK, kNetSmtpPasswordAt, kNetSmtpPasswordLengthAt, u"mailpass");
    cfg.SetBytes(SECTION_NETWORK, kNetMailAddressesAt, "guard@example.net");
    cfg.SetBytes(SECTION_NETWORK, kNetMailAddressesAt + kNetMailAddressSize, "office@example.net");
    cfg.SetU32(SECTION_NETWORK, kNetTlsAt, 1);
    cfg.SetBytes(SECTION_NETWORK, kNetNotifyAt, std::string{1, 1, 0, 0, 1, 0});
    cfg.SetBytes(SECTION_NETWORK, kNetDdnsUserAt, "site042");
    cfg.SetPassword(SECTION_NETWORK, kNetDdnsPasswordAt, kNetDdnsPasswordLengthAt, u"ddns4242");
    cfg.SetU32(SECTION_NETWORK, kNetEmergencyOnAt, 1);
    cfg.SetBytes(SECTION_NETWORK, kNetEmergencyAt + kEmergencyAddressAt, "192.168.0.10");
    cfg.SetBytes(SECTION_NETWORK, kNetEmergencyAt + kNetEmergencySize + kEmergencyAddressAt, "10.1.2.3");
    // Only the second server's port changes; the first keeps 9002.
    cfg.SetU16(SECTION_NETWORK, kNetEmergencyAt + kNetEmergencySize + kEmergencyPortAt, 9100);

    cfg.SetBytes(SECTION_SYSTEM, kSysNtpAt, std::string{1, 1, 1});
    cfg.SetU16(SECTION_SYSTEM, kSysTimeServerAt, 1);
    cfg.SetU16(SECTION_SYSTEM, kSysIntervalAt, 1);
    cfg.SetBytes(SECTION_SYSTEM, kSysPrivateServerAt, "ntp.example.net");
    cfg.SetBytes(SECTION_SYSTEM, kSysBuzzersAt, std::string{1, 0, 0, 1});
    cfg.SetBytes(SECTION_SYSTEM, kSysUpdateMethodAt, std::string(1, 1));
    cfg.SetBytes(SECTION_SYSTEM, kSysUpdateServerAt, "update.example.net");
    cfg.SetBytes(SECTION_SYSTEM, kSysFullWarningAt, std::string(1, 2));
    cfg.SetBytes(SECTION_SYSTEM, kSysLogoutAt, std::string(1, 2));
    struct User {
        const char* id;
        const char16_t* password;
        uint16_t level;
    };
    // The first row falls on the record that already holds ADMIN and changes its password from
    // "1111" to "1234". The other two records are still zero, so their ids need no clearing.
    const User users[] = {{"ADMIN", u"1234", 0}, {"operator", u"op2468", 1}, {"viewer", u"view77", 2}};
    for (size_t k = 0; k < std::size(users); ++k) {
        const size_t record = kSysUsersAt + kUserRecordSize * k;
        cfg.SetU16(SECTION_SYSTEM, record + kUserLevelAt, users[k].level);
        cfg.SetBytes(SECTION_SYSTEM, record + kUserIdAt, users[k].id);
        cfg.SetPassword(SECTION_SYSTEM, record + kUserPasswordAt, record + kUserPasswordLengthAt, users[k].password);
    }
}

}  // namespace

// An unknown name returns before `device` or the folder is touched. A new fixture must keep its
// description, byte order and camera count in step, since nothing compares them.
bool WriteFirstDesignFixture(const std::string& name, const std::string& folder, DeviceRecord* device) {
    const char* description = nullptr;
    bool hostOrder = false;
    int cameras = 0;
    if (name == "first-design-8") {
        description = "channels=8,audio=4,video=0,model=1,sensors=8,relays=4";
        // One more than the eight channels, so the schedule also covers camera 8.
        cameras = 9;
    } else if (name == "first-design-16") {
        description = "channels=16,audio=8,video=0,model=1,sensors=16,relays=8,flags=1,capability=0x201";
        cameras = 16;
    } else if (name == "first-design-compact") {
        description = "channels=4,audio=4,video=1,model=2,sensors=4,relays=1";
        // Applies to all three files, not just setup.cfg.
        hostOrder = true;
        cameras = 4;
    } else {
        return false;
    }
    std::string error;
    // The error text is dropped; the caller learns only that the fixture failed.
    if (!BuildDeviceRecord(description, device, &error)) return false;
    const std::filesystem::path dir(folder);
    std::vector<uint8_t> ext(kExtSetupInfoSize, 0);
    // Only the first word is set, to 1; the rest of the file stays zero.
    win::Store32(ext.data(), 1, !hostOrder);
    CFirstDesignSetupCfg cfg = PaintedWeek(hostOrder, cameras);
    DescribeNetworkAndSystem(cfg);
    // The camera count alone selects the full settings, so any further fixture of sixteen cameras
    // would get them too.
    if (cameras == 16) {
        DescribeCameras(cfg);
        DescribeServices(cfg);
    }
    // Writing stops at the first failure, and files already written stay in the folder.
    return WriteFile(dir / "setup.cfg", cfg.Bytes()) &&
           WriteFile(dir / "ptz.protocol", MakePtzProtocol({"PELCO_D", "PELCO_P", "SAMSUNG"}, hostOrder)) &&
           WriteFile(dir / "extsetupinfo.dat", ext);
}

}  // namespace setup_host
