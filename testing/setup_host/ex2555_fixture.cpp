#include "testing/setup_host/ex2555_fixture.h"

#include "libs/ulmen/device_blocks.h"
#include "libs/ulmen/frame_rate_rules.h"
#include "libs/ulmen/schedule_block.h"
#include "libs/ulmen/setup_block_table.h"
#include "libs/ulmen/system_blocks.h"

#include "common/setup_pages/setup_password.h"
#include "platform/win/byte_order.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace setup_host {

CEx2555SetupCfg::CEx2555SetupCfg(bool hostOrder) : m_bHostOrder(hostOrder) {
    for (const ulmen::SetupBlockSpec& spec : ulmen::SetupBlockTable()) Append(spec.id, spec.size);
}

void CEx2555SetupCfg::Store32(uint8_t* at, uint32_t value) const { win::Store32(at, value, !m_bHostOrder); }

CEx2555SetupCfg::Block_* CEx2555SetupCfg::Find(uint32_t id) {
    for (Block_& b : m_blocks)
        if (b.id == id) return &b;
    return nullptr;
}

const CEx2555SetupCfg::Block_* CEx2555SetupCfg::Find(uint32_t id) const {
    return const_cast<CEx2555SetupCfg*>(this)->Find(id);
}

void CEx2555SetupCfg::SetU32(uint32_t id, size_t offset, uint32_t value) {
    Block_* b = Find(id);
    if (b && offset + 4 <= b->bytes.size()) Store32(b->bytes.data() + offset, value);
}

void CEx2555SetupCfg::SetU16(uint32_t id, size_t offset, uint16_t value) {
    Block_* b = Find(id);
    if (b && offset + 2 <= b->bytes.size()) win::Store16(b->bytes.data() + offset, value, !m_bHostOrder);
}

void CEx2555SetupCfg::SetBytes(uint32_t id, size_t offset, std::string_view bytes) {
    Block_* b = Find(id);
    if (b && offset + bytes.size() <= b->bytes.size())
        std::memcpy(b->bytes.data() + offset, bytes.data(), bytes.size());
}

uint32_t CEx2555SetupCfg::GetU32(uint32_t id, size_t offset) const {
    const Block_* b = Find(id);
    return b && offset + 4 <= b->bytes.size() ? win::Load32(b->bytes.data() + offset, !m_bHostOrder) : 0;
}

std::vector<uint8_t> CEx2555SetupCfg::Block(uint32_t id) const {
    const Block_* b = Find(id);
    return b ? b->bytes : std::vector<uint8_t>();
}

void CEx2555SetupCfg::Remove(uint32_t id) {
    std::erase_if(m_blocks, [id](const Block_& b) { return b.id == id; });
}

void CEx2555SetupCfg::Append(uint32_t id, uint32_t size, uint8_t fill) {
    Block_ b{id, std::vector<uint8_t>(std::max<size_t>(size, ulmen::kSetupBlockHeadSize), fill)};
    Store32(b.bytes.data() + ulmen::kBlockHeadWordAt, 0x5AA50000u + id);
    Store32(b.bytes.data() + ulmen::kBlockSizeAt, size);
    Store32(b.bytes.data() + ulmen::kBlockIdAt, id);
    m_blocks.push_back(std::move(b));
}

void CEx2555SetupCfg::SetHeadSize(uint32_t id, uint32_t size) { SetU32(id, ulmen::kBlockSizeAt, size); }

std::vector<uint8_t> CEx2555SetupCfg::Bytes() const {
    std::vector<uint8_t> out;
    for (const Block_& b : m_blocks) out.insert(out.end(), b.bytes.begin(), b.bytes.end());
    out.insert(out.end(), m_trailing.begin(), m_trailing.end());
    return out;
}

std::vector<uint8_t> MakeDamagedSetupCfg(DamagedSetupCfg kind, bool hostOrder) {
    CEx2555SetupCfg cfg(hostOrder);
    switch (kind) {
    case DamagedSetupCfg::MissingBlock: cfg.Remove(20); break;
    case DamagedSetupCfg::DuplicateId: cfg.Append(ulmen::SETUP_BLOCK_USERS, 1508, 0xEE); break;
    case DamagedSetupCfg::SizeZero: cfg.SetHeadSize(5, 0); break;
    case DamagedSetupCfg::SizePastEnd: cfg.SetHeadSize(34, 504 + 4); break;
    case DamagedSetupCfg::UnknownId: cfg.Append(99, 40, 0x11); break;
    case DamagedSetupCfg::WrongSize:
        cfg.Remove(4);
        cfg.Append(4, 10640 + 4);
        break;
    case DamagedSetupCfg::TrailingBytes: cfg.SetTrailing("\x01\x02\x03\x04\x05"); break;
    }
    return cfg.Bytes();
}

const char* DamagedSetupCfgName(DamagedSetupCfg kind) {
    switch (kind) {
    case DamagedSetupCfg::MissingBlock: return "MissingBlock";
    case DamagedSetupCfg::DuplicateId: return "DuplicateId";
    case DamagedSetupCfg::SizeZero: return "SizeZero";
    case DamagedSetupCfg::SizePastEnd: return "SizePastEnd";
    case DamagedSetupCfg::UnknownId: return "UnknownId";
    case DamagedSetupCfg::WrongSize: return "WrongSize";
    case DamagedSetupCfg::TrailingBytes: return "TrailingBytes";
    }
    return "?";
}

std::vector<uint8_t> MakePtzProtocol(const std::vector<std::string>& names, bool hostOrder) {
    std::vector<uint8_t> out(2404, 0);
    win::Store32(out.data(), static_cast<uint32_t>(names.size()), !hostOrder);
    for (size_t i = 0; i < names.size() && i < 100; ++i)
        std::memcpy(out.data() + 4 + 24 * i, names[i].data(), std::min<size_t>(names[i].size(), 23));
    return out;
}

std::vector<uint8_t> MakeExtSetupInfo(uint32_t version, uint32_t featureA, uint32_t featureB, uint8_t featureC,
                                      size_t size) {
    std::vector<uint8_t> out(std::max<size_t>(size, 64), 0);
    win::StoreLE32(out.data(), version);
    win::StoreLE32(out.data() + 4, featureA);
    win::StoreLE32(out.data() + 8, featureB);
    out[12] = featureC;
    out.resize(size);
    return out;
}

std::string IpCamRecordText(const IpCamFixtureRecord& r) {
    std::string t =
        "model:" + r.model + "\r\nmac:" + r.mac + "\r\nprofilecnt:" + std::to_string(r.profiles.size()) + "\r\n";
    if (!r.url.empty()) t += "url:" + r.url + "\r\n";
    for (const std::string& p : r.profiles) t += "profile:" + p + "\r\n";
    return t + "selectprofile:" + std::to_string(r.selected) + "\r\n";
}

std::vector<uint8_t> MakeIpCamExHead(uint32_t version, uint32_t count, uint32_t recordSize, size_t bodySize) {
    std::vector<uint8_t> out(12 + bodySize, 0);
    win::StoreLE32(out.data(), version);
    win::StoreLE32(out.data() + 4, count);
    win::StoreLE32(out.data() + 8, recordSize);
    return out;
}

std::vector<uint8_t> MakeIpCamExSetup(const std::vector<IpCamFixtureRecord>& records, uint32_t recordSize,
                                      uint32_t version) {
    std::vector<uint8_t> out =
        MakeIpCamExHead(version, static_cast<uint32_t>(records.size()), recordSize, records.size() * recordSize);
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string text = IpCamRecordText(records[i]);
        std::memcpy(out.data() + 12 + i * recordSize, text.data(), std::min<size_t>(text.size(), recordSize));
    }
    return out;
}

namespace {

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

// The System page's settings of a recorder on a private network: its clock
// from a private time server with daylight saving, its addresses and ports,
// DDNS, one bandwidth limit, and its streaming and normal recording.
void SetSystemFields(CEx2555SetupCfg& cfg) {
    using namespace ulmen;
    cfg.SetU32(SETUP_BLOCK_DATE_TIME, kNtpEnableAt, 1);
    cfg.SetU32(SETUP_BLOCK_DATE_TIME, kDstEnableAt, 1);
    cfg.SetU32(SETUP_BLOCK_DATE_TIME, kTimeZoneAt, 14);
    cfg.SetU32(SETUP_BLOCK_DATE_TIME, kTimeServerAt, 1);
    cfg.SetU32(SETUP_BLOCK_DATE_TIME, kTimeFormatAt, 1);
    cfg.SetBytes(SETUP_BLOCK_DATE_TIME, kPrivateServerAt, "time.example.net");
    cfg.SetBytes(SETUP_BLOCK_DATE_TIME, kDstBytesAt, std::string("\x02\x04\x00\x02\x09\x04\x00\x03", 8));
    const char* addresses[kAddressFields] = {"192.168.0.100", "255.255.255.0", "192.168.0.1", "192.168.0.2",
                                             "192.168.0.3"};
    for (size_t i = 0; i < kAddressFields; ++i)
        cfg.SetBytes(SETUP_BLOCK_NETWORK, kIpAddressAt + i * kAddressSize, addresses[i]);
    cfg.SetU32(SETUP_BLOCK_NETWORK, kTcpPortAt, 9001);
    cfg.SetU32(SETUP_BLOCK_NETWORK, kAudioPortAt, 9002);
    cfg.SetU32(SETUP_BLOCK_NETWORK, kWebPortAt, 80);
    cfg.SetU32(SETUP_BLOCK_NETWORK, kRtspPortAt, 554);
    cfg.SetU32(SETUP_BLOCK_NETWORK, kBandwidthAllAt, 6);
    cfg.SetU32(SETUP_BLOCK_DDNS, kDdnsEnableAt, 1);
    cfg.SetBytes(SETUP_BLOCK_DDNS, kDdnsHostAt, "lobby.example.net");
    cfg.SetBytes(SETUP_BLOCK_PROPERTIES, kRecorderNameAt, "LOBBY NVR");
    cfg.SetU32(SETUP_BLOCK_PROPERTIES, kButtonBeepAt, 1);
    for (uint32_t c = 0; c < 16; ++c) {
        cfg.SetU32(SETUP_BLOCK_STREAMING, kStreamResolutionAt + 4 * c, c % 3);
        cfg.SetU32(SETUP_BLOCK_STREAMING, kStreamQualityAt + 4 * c, 1);
        cfg.SetU32(SETUP_BLOCK_STREAMING, kStreamFrameRateAt + 4 * c, 3);
        const size_t record = kRecConfigSectionsAt + c * kRecConfigRecordSize;
        cfg.SetU32(4, record + static_cast<size_t>(RecField::Resolution), 2);
        cfg.SetU32(4, record + static_cast<size_t>(RecField::Quality), 2);
        cfg.SetU32(4, record + static_cast<size_t>(RecField::FrameRate), 6);
    }
}

// Groups of block 32: their names, authorities and the channels they watch.
constexpr size_t kGroupNameAt = ulmen::kSetupBlockHeadSize + 68;
constexpr size_t kGroupAuthorityAt[] = {588, 628, 668, 748, 828, 868};  // payload offsets, u32 x 10 each
constexpr size_t kGroupMainAt = ulmen::kSetupBlockHeadSize + 908;
constexpr size_t kGroupSpotAt = ulmen::kSetupBlockHeadSize + 1868;

}  // namespace

void AddEx2555UsersAndGroups(CEx2555SetupCfg& cfg, uint32_t channels) {
    constexpr uint32_t kGroups = 32;
    const char* groupNames[] = {"GUEST", "ADMINISTRATOR", "OPERATORS", "VIEWERS"};
    for (size_t g = 0; g < 4; ++g) cfg.SetBytes(kGroups, kGroupNameAt + 52 * g, groupNames[g]);
    for (size_t a = 0; a < 6; ++a) {
        cfg.SetU32(kGroups, ulmen::kSetupBlockHeadSize + kGroupAuthorityAt[a] + 4 * 1, 1);
        cfg.SetU32(kGroups, ulmen::kSetupBlockHeadSize + kGroupAuthorityAt[a] + 4 * 2, a % 2 == 0 ? 1 : 0);
    }
    cfg.SetU32(kGroups, ulmen::kSetupBlockHeadSize + kGroupAuthorityAt[1] + 4 * 3, 1);  // viewers search and play
    for (uint32_t c = 0; c < channels; ++c) {
        cfg.SetU32(kGroups, kGroupMainAt + 96 * 1 + 4 * c, 1);
        cfg.SetU32(kGroups, kGroupSpotAt + 96 * 1 + 4 * c, 1);
        cfg.SetU32(kGroups, kGroupMainAt + 96 * 2 + 4 * c, c < 8 ? 1 : 0);
        cfg.SetU32(kGroups, kGroupMainAt + 96 * 3 + 4 * c, c % 2);
    }

    struct User {
        const char* name;
        const char16_t* password;
        uint32_t group;  // 1 administrator, n group n
    };
    const User users[] = {{"ADMIN", u"4321", 1}, {"operator", u"op2024", 2}, {"viewer", u"view99", 3}};
    for (size_t k = 0; k < std::size(users); ++k) {
        cfg.SetBytes(ulmen::SETUP_BLOCK_USERS, ulmen::kBlock22UserNameAt + ulmen::kUserNameSize * k, users[k].name);
        cfg.SetU32(ulmen::SETUP_BLOCK_USERS, ulmen::kBlock22UserGroupAt + 4 * k, users[k].group);
        std::array<uint8_t, ulmen::kUserPasswordSize> field{};
        uint32_t length = 0;
        setup_pages::CSetupPassword cipher;
        cipher.Store(users[k].password, field.data(), field.size(), &length);
        cfg.SetBytes(ulmen::SETUP_BLOCK_USERS, ulmen::kBlock22UserPasswordAt + ulmen::kUserPasswordSize * k,
                     std::string_view(reinterpret_cast<const char*>(field.data()), field.size()));
        cfg.SetU32(ulmen::SETUP_BLOCK_USERS, ulmen::kBlock22UserPasswordLengthAt + 4 * k, length);
    }
}

namespace {

// The recording schedule of a shop: continuous with motion and sensor in
// opening hours (8 to 20), with text on the tills (channels 1 and 2), motion
// and sensor at night (motion only on Sundays), the IP cameras continuous;
// and one special day (New Year's Day 2016) that records the entrance only.
void SetScheduleFields(CEx2555SetupCfg& cfg) {
    using namespace ulmen;
    auto hours = [](uint8_t night, uint8_t day) {
        std::string row(kScheduleHourCount, static_cast<char>(night));
        for (int h = 8; h < 20; ++h) row[h] = static_cast<char>(day);
        return row;
    };
    for (int d = 0; d < kScheduleDays; ++d)
        for (int c = 0; c < 16; ++c) {
            std::string row = hours(d == 0 ? 8 : 12, c < 2 ? 18 : 14);
            if (c >= 8) row = std::string(kScheduleHourCount, '\x02');
            const size_t at = offsetof(SCHEDULE_BLOCK, days) + sizeof(ScheduleDay) * d + kScheduleHourCount * c;
            cfg.SetBytes(SETUP_BLOCK_SCHEDULE, at, row);
        }
    const size_t special = offsetof(SCHEDULE_BLOCK, special);
    cfg.SetBytes(SETUP_BLOCK_SCHEDULE, special + offsetof(SPECIAL_DAY_RECORD, name), "New Year");
    cfg.SetU32(SETUP_BLOCK_SCHEDULE, special + offsetof(SPECIAL_DAY_RECORD, date), 2016u << 16 | 1u << 8 | 1u);
    // The entrance (channel 1): continuous and sensor.
    const size_t entrance = special + offsetof(SPECIAL_DAY_RECORD, cells);
    cfg.SetBytes(SETUP_BLOCK_SCHEDULE, entrance, std::string(kScheduleHourCount, '\x06'));
}

// What a model-5 recorder shows on its monitors: channel names and status
// on screen in 16-pixel text (block 6), motion detection at sensitivity 5
// on every channel over the default grid (block 10: 22 stored columns, no
// rows), with a patch of cells marked for channel 0 (over the red and blue
// bars of the test picture, where the OR-combined marks show).
void AddDisplaySettings(CEx2555SetupCfg& cfg) {
    constexpr uint32_t kOsd = 6, kMotion = 10;
    constexpr size_t kHead = ulmen::kSetupBlockHeadSize;
    cfg.SetU32(kOsd, kHead + 72, 1);
    cfg.SetU32(kOsd, kHead + 76, 1);
    cfg.SetU32(kOsd, kHead + 84, 16);
    for (uint32_t c = 0; c < 16; ++c) cfg.SetU32(kMotion, kHead + 68 + 4 * c, 5);
    constexpr uint32_t kColumns = 22;
    for (uint32_t r = 4; r < 10; ++r)
        for (uint32_t k = 13; k < 20; ++k) cfg.SetU16(kMotion, kHead + 356 + 2 * (kColumns * r + k), 0x0001);
    const uint8_t columns[4] = {kColumns, 0, 0, 0};  // always little-endian
    cfg.SetBytes(kMotion, kHead + 1796, std::string_view(reinterpret_cast<const char*>(columns), 4));
}

// Channel names and the IP-camera switches a model-5 recorder of 16
// channels (8 local, 8 IP) reports.
CEx2555SetupCfg ModelFiveSetup(bool hostOrder) {
    CEx2555SetupCfg cfg(hostOrder);
    for (uint32_t c = 0; c < 16; ++c) {
        const std::string name = "CAM " + std::to_string(c + 1);
        cfg.SetBytes(ulmen::SETUP_BLOCK_CHANNELS, ulmen::kBlock1ChannelNameAt + c * ulmen::kChannelNameSize, name);
        cfg.SetU32(ulmen::SETUP_BLOCK_CHANNELS, ulmen::kBlock1AudioAssignAt + 4 * c, c < 4 ? c + 1 : 0);
        cfg.SetU32(ulmen::SETUP_BLOCK_CHANNELS, ulmen::kBlock1IpEnableAt + 4 * c, c >= 8 ? 1 : 0);
    }
    AddEx2555UsersAndGroups(cfg, 16);
    SetSystemFields(cfg);
    AddDisplaySettings(cfg);
    SetScheduleFields(cfg);
    return cfg;
}

}  // namespace

void SetEx2555IpCamera(CEx2555SetupCfg& cfg, size_t slot, const IpCamSlot& camera) {
    const uint32_t id = ulmen::SETUP_BLOCK_IPCAM;
    auto text = [&cfg, id](size_t at, size_t width, const std::string& value) {
        cfg.SetBytes(id, at, std::string(width, '\0'));
        cfg.SetBytes(id, at, value.substr(0, width - 1));
    };
    cfg.SetU32(id, ulmen::kIpCamDriverAt + 4 * slot, camera.driver);
    cfg.SetU32(id, ulmen::kIpCamProfile1At + 4 * slot, camera.profile1);
    cfg.SetU32(id, ulmen::kIpCamProfile2At + 4 * slot, camera.profile2);
    text(ulmen::kIpCamAddressAt + ulmen::kIpCamSlotTextSize * slot, ulmen::kIpCamSlotTextSize, camera.address);
    text(ulmen::kIpCamUserAt + ulmen::kIpCamSlotTextSize * slot, ulmen::kIpCamSlotTextSize, camera.user);
    text(ulmen::kIpCamModelAt + ulmen::kIpCamSlotModelSize * slot, ulmen::kIpCamSlotModelSize, camera.model);
    std::array<uint8_t, ulmen::kIpCamSlotPasswordSize> field{};
    uint32_t length = 0;
    setup_pages::CSetupPassword cipher;
    if (!camera.password.empty()) cipher.Store(camera.password, field.data(), field.size(), &length);
    cfg.SetBytes(id, ulmen::kIpCamPasswordAt + ulmen::kIpCamSlotPasswordSize * slot,
                 std::string(field.begin(), field.end()));
    cfg.SetU32(id, ulmen::kIpCamPasswordLengthAt + 4 * slot, length);
    cfg.SetU32(id, ulmen::kIpCamRtspPortAt + 4 * slot, camera.rtspPort);
    cfg.SetU32(id, ulmen::kIpCamHttpPortAt + 4 * slot, camera.httpPort);
    cfg.SetU32(id, ulmen::kIpCamRtpModeAt + 4 * slot, camera.rtpMode);
}

namespace {

bool WriteModelNineOnvif(const std::filesystem::path& dir, DeviceRecord* device) {
    std::string error;
    if (!BuildDeviceRecord("channels=8,audio=0,video=0,model=9,sensors=8,relays=2,firmware=3605", device, &error))
        return false;
    CEx2555SetupCfg cfg;
    for (uint32_t c = 0; c < 8; ++c)
        cfg.SetBytes(ulmen::SETUP_BLOCK_CHANNELS, ulmen::kBlock1ChannelNameAt + c * ulmen::kChannelNameSize,
                     "IP CAM " + std::to_string(c + 1));
    AddEx2555UsersAndGroups(cfg, 8);
    SetSystemFields(cfg);
    SetEx2555IpCamera(cfg, 0, {4, "192.168.0.64", "admin", u"camera64", 554, 80, "", 1, 0, 1});
    SetEx2555IpCamera(cfg, 1, {4, "192.168.0.65", "admin", u"camera65", 554, 8080, "", 0, 1, 0});
    SetEx2555IpCamera(cfg, 2, {1, "192.168.0.70", "root", u"zrx70", 554, 80, "", 3, 4, 0});
    for (size_t slot = 3; slot < 8; ++slot) SetEx2555IpCamera(cfg, slot, {});
    const std::vector<IpCamFixtureRecord> cameras = {
        {"IPC-2100", "00:1A:07:00:00:40", "http://192.168.0.64/", {"MAIN 1920x1080", "SUB 640x360"}, 0},
        {"IPC-3300", "00:1A:07:00:00:41", "", {"MAIN 2592x1944", "SUB 704x480", "MOBILE 352x240"}, 1},
    };
    return WriteFile(dir / "setup.cfg", cfg.Bytes()) &&
           WriteFile(dir / "ptz.protocol", MakePtzProtocol({"PELCO_D", "PELCO_P"})) &&
           WriteFile(dir / "extsetupinfo.dat", MakeExtSetupInfo(1, 1, 1, 1)) &&
           WriteFile(dir / "ipcamexsetup.dat", MakeIpCamExSetup(cameras));
}

}  // namespace

bool WriteEx2555Fixture(const std::string& name, const std::string& folder, DeviceRecord* device) {
    if (name == "ex2555-m9-onvif") return WriteModelNineOnvif(folder, device);
    const bool hostOrder = name == "ex2555-m5-pc";
    if (name != "ex2555-m5" && !hostOrder) return false;
    std::string error;
    if (!BuildDeviceRecord(hostOrder
                               ? "channels=16,audio=4,video=0,model=5,sensors=16,relays=4,firmware=3605,capability=0x20"
                               : "channels=16,audio=4,video=0,model=5,sensors=16,relays=4,firmware=3605",
                           device, &error))
        return false;
    const std::filesystem::path dir(folder);
    const std::vector<IpCamFixtureRecord> cameras = {
        {"IPC-2100", "00:1A:07:00:00:09", "", {"MAIN 1920x1080", "SUB 640x360"}, 0},
        {"IPC-3300", "00:1A:07:00:00:0A", "", {"MAIN 2592x1944", "SUB 704x480", "MOBILE 352x240"}, 1},
    };
    return WriteFile(dir / "setup.cfg", ModelFiveSetup(hostOrder).Bytes()) &&
           WriteFile(dir / "ptz.protocol",
                     MakePtzProtocol({"PELCO_D", "PELCO_P", "SAMSUNG", "PANASONIC"}, hostOrder)) &&
           WriteFile(dir / "extsetupinfo.dat", MakeExtSetupInfo(1, 1, 1, 1)) &&
           WriteFile(dir / "ipcamexsetup.dat", MakeIpCamExSetup(cameras));
}

}  // namespace setup_host
