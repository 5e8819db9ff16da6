/*
 * Builds recorder setup blocks with fixed contents for tests, and loads, saves and compares such
 * blocks as raw bytes. MakeQdBlock finds a shape by name, derives the device description from it,
 * writes the device counts into a new block and then fills in the settings. The file and compare
 * functions know nothing of the fields and rely only on the length kQdSetupDataSize.
 */
#include "testing/setup_host/qd_block_fixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/recorder_model/recorder_model.h"

namespace setup_host {

namespace {

template <size_t N>
void SetText(char16_t (&field)[N], std::u16string_view text) {
    // Clearing the whole field and copying at most N - 1 units keeps a terminator and leaves no
    // remains of older text: a field of 4 given "admin" holds "adm" and a null.
    std::fill(std::begin(field), std::end(field), u'\0');
    std::copy_n(text.begin(), std::min(text.size(), N - 1), field);
}

// Widens char by char without decoding, so it is right for plain ASCII only.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

struct FixtureShape {
    const char* name;
    uint16_t cameras;
    uint16_t audio;
    uint8_t sensors;
    uint32_t model;
};

constexpr FixtureShape kShapes[] = {
    {"qd-16", 16, 4, 8, 12},
    {"qd-8", 8, 2, 4, 12},
    {"qd-kv57", 4, 1, 4, 11},
};

void FillSetup(QD_SETUP_DATA& b) {
    b.recordFpsBudget = 480;
    b.streamFpsBudget = 480;
    // All 16 slots are filled whatever the channel count, so a qd-8 block also has settings in the
    // slots past its eighth camera.
    for (uint32_t c = 0; c < 16; ++c) {
        CAMERA_SETUP& cam = b.cameras[c];
        SetText(cam.name, Ascii("CAM" + std::to_string(c + 1)));
        cam.resolution = 1;
        cam.recordFps = 30;
        cam.eventFps = 30;
        cam.quality = 3;
        // One audio input per camera for the first inputs, as a recorder ships.
        cam.audioOn = c < b.audioCount ? 1 : 0;
        // With 4 audio inputs, cameras 0 to 3 get inputs 0 to 3 and the rest get 0 with audio off.
        // Input 0 therefore means something only together with audioOn.
        cam.audioInput = c < b.audioCount ? c : 0;
        b.streams[c].fps = 30;
        b.streams[c].quality = 2;
        b.ptz[c].protocol = -1;
        b.ptz[c].repeatMs = 500;
        b.lossEvents[c] = LOSS_EVENT{static_cast<uint8_t>(c), {}, -1, 0};
        b.motionEvents[c] = MOTION_EVENT{static_cast<uint8_t>(c), {}, 3, -1, 0, 0};
    }
    // The comma puts both assignments into the one loop body. 255 lies outside the camera indexes
    // 0 to 15.
    for (int s = 0; s < 8; ++s) b.sensorEvents[s].camera = 255, b.sensorEvents[s].alarmOutput = -1;

    b.ipMode = 1;
    SetText(b.ipAddress, u"192.168.0.120");
    SetText(b.subnetMask, u"255.255.255.0");
    SetText(b.gateway, u"192.168.0.1");
    SetText(b.dnsServer, u"192.168.0.1");
    b.webPort = 80;
    b.recorderPort = 9010;
    b.secondPort = 9011;
    SetText(b.ddnsHostName, u"____________.ddns.example");

    // The four fixed users; the fifth slot (the log-out state) stays empty.
    static const char16_t* const kIds[4] = {u"admin", u"user1", u"user2", u"user3"};
    static const char16_t* const kPasswords[4] = {u"admin01", u"view01", u"", u"night01"};
    static const uint32_t kLogout[4] = {0, 5, 15, 60};
    b.userRecordCount = 3;
    for (int k = 0; k < 4; ++k) {
        USER_SETUP& u = b.users[k];
        SetText(u.id, kIds[k]);
        SetText(u.password, kPasswords[k]);
        u.autoLogoutMinutes = kLogout[k];
        // The conditional binds loosest, so the whole "or" chain is its test: users 0 and 3 get
        // all 16 channels, user 1 the first 8 and user 2 none.
        for (uint32_t c = 0; c < 16; ++c) u.channelRights[c] = k == 0 || (k == 1 && c < 8) || k == 3 ? 1 : 0;
        u.setupRight = k == 0 ? 1 : 0;
        u.playRight = k != 2 ? 1 : 0;
        u.ptzRight = k == 0 || k == 3 ? 1 : 0;
    }

    for (auto& day : b.schedule)
        for (SCHEDULE_HOUR& hour : day) hour = SCHEDULE_HOUR{0xFFFFFFFF, 0, 0, 0xFFFFFFFF, 0};
    for (win::SYSTEMTIME& day : b.specialDays) day.wYear = 2011;
    b.alarmDuration = b.alertDuration = b.spotDuration = 5;
    b.smtpPort = 25;
    SetText(b.modelName, u"QD recorder");
    SetText(b.infoIpAddress, u"192.168.0.120");
    for (auto& hdd : b.hddInfo) SetText(hdd, u"N/A");
    b.keyBuzzer = 1;
    b.gmtOffsetMinutes = 60;
    SetText(b.timeServer, u"pool.ntp.org");
}

}  // namespace

void WriteDeviceCounts(const DEVICE_INFO& device, QD_SETUP_DATA* block) {
    block->channelCount = device.wChannelCount;
    block->audioCount = device.wAudioCount;
    block->sensorCount = device.byInputCount;
    block->profileByte15 = device.byOutputCount;
    // Taken from the model's traits and not from byOutputCount, which goes into the field above.
    // MakeQdBlock applies the same rule to byOutputCount, so the two agree for its fixtures.
    block->alarmOutCount = zr_model::Traits(device.dwModelIndex).singleAlarmOutput ? 1 : 4;
    block->reserved56 = 0;
}

std::unique_ptr<QD_SETUP_DATA> MakeQdBlock(const std::string& name, DeviceRecord* device) {
    std::string base = std::filesystem::path(name).filename().string();
    // "some/folder/qd-8.bin" becomes "qd-8". A name that is just ".bin" is left alone and matches
    // no shape.
    if (base.size() > 4 && base.ends_with(".bin")) base.resize(base.size() - 4);
    const FixtureShape* shape = nullptr;
    for (const FixtureShape& s : kShapes)
        if (base == s.name) shape = &s;
    // Returns before the caller's device is touched; it is written only on success.
    if (!shape) return nullptr;
    DeviceRecord d;
    d.info.wChannelCount = shape->cameras;
    d.info.wAudioCount = shape->audio;
    d.info.wVideoSystem = 0;
    d.info.dwModelIndex = shape->model;
    d.info.byInputCount = shape->sensors;
    d.info.byOutputCount = zr_model::Traits(shape->model).singleAlarmOutput ? 1 : 4;
    auto block = std::make_unique<QD_SETUP_DATA>();
    // Must come before FillSetup, which reads audioCount. In a fresh block that count is still
    // zero, and every camera would end up with audio off.
    WriteDeviceCounts(d.info, block.get());
    FillSetup(*block);
    if (device) *device = d;
    return block;
}

bool ReadQdBlockFile(const std::string& path, std::vector<uint8_t>* out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    // The extra parentheses keep this from being parsed as a function declaration. The whole file
    // is read, so one that is too long is refused just like one that is too short.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != kQdSetupDataSize) {
        *error = path + " holds " + std::to_string(bytes.size()) + " bytes, not a setup block of " +
                 std::to_string(kQdSetupDataSize);
        return false;
    }
    *out = std::move(bytes);
    return true;
}

bool WriteQdBlockFile(const std::string& path, const void* block) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(block), kQdSetupDataSize);
    // If the open fails, the write does nothing and the stream stays failed, so this one test
    // covers both.
    return static_cast<bool>(out);
}

// Both pointers must refer to at least kQdSetupDataSize bytes; each comparison adds 0 or 1.
size_t CountDifferentBytes(const void* a, const void* b) {
    const auto* x = static_cast<const uint8_t*>(a);
    const auto* y = static_cast<const uint8_t*>(b);
    size_t n = 0;
    for (size_t i = 0; i < kQdSetupDataSize; ++i) n += x[i] != y[i];
    return n;
}

}  // namespace setup_host
