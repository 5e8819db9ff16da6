#pragma once
// Exchange files of a first-design recorder, as its answer to a setup
// request leaves them in the working folder: setup.cfg (12,124 bytes, a
// head and six sections, fields set by their offset in a section), big-
// endian or in the PC's order (the compact model); ptz.protocol and
// extsetupinfo.dat come from ex2555_fixture.h, which both designs share.
#include "testing/setup_host/setup_records.h"

#include "libs/quorra/setup_cfg_image.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace setup_host {

class CFirstDesignSetupCfg {
public:
    // Sections zero, the head a recognisable pattern; numbers big-endian
    // unless `hostOrder`.
    explicit CFirstDesignSetupCfg(bool hostOrder = false);

    bool HostOrder() const { return m_bHostOrder; }
    // Offsets count from the start of the section.
    void SetU32(quorra::SetupSection section, size_t offset, uint32_t value);
    void SetU16(quorra::SetupSection section, size_t offset, uint16_t value);
    void SetBytes(quorra::SetupSection section, size_t offset, std::string_view bytes);
    // A password enciphered with the setup pair into its 24-byte field at
    // `offset`, its cipher length into the u32 at `lengthOffset`.
    void SetPassword(quorra::SetupSection section, size_t offset, size_t lengthOffset, std::u16string_view password);
    uint32_t GetU32(quorra::SetupSection section, size_t offset) const;
    std::vector<uint8_t> Section(quorra::SetupSection section) const;

    // The schedule: the mode of an hour of a camera on weekday `day` (0
    // Sunday), and a special-day slot's name, date and hours.
    void SetWeekdayMode(int day, int camera, int hour, int mode);
    void SetSpecialDay(int slot, std::string_view name, int year, int month, int day);
    void SetSpecialDayMode(int slot, int camera, int hour, int mode);

    const std::vector<uint8_t>& Bytes() const { return m_image; }

private:
    uint8_t* At(quorra::SetupSection section, size_t offset, size_t size);
    void SetHalfByte(size_t sectionOffset, int camera, int hour, int mode);

    bool m_bHostOrder;
    std::vector<uint8_t> m_image;
};

// The named fixtures of the test host: "first-design-8" is a variant-1
// recorder of 8 channels (9 cameras) with a painted week and two special
// days; "first-design-16" one of 16 channels with a text input, SNMP and
// RTSP whose cameras also have names, PTZ, motion and frame-rate settings,
// motion areas and sensor inputs, with mail, DDNS and emergency servers set
// up and three users; "first-design-compact" a variant-2 recorder of 4
// channels whose setup.cfg is in the PC's order. Every fixture has its
// TCP/IP values, valid SMTP and emergency ports, a daylight-saving rule and
// the administrator "ADMIN" (password "1111"; "1234" on the 16-channel one). Writes setup.cfg, ptz.protocol and
// extsetupinfo.dat into `folder` and fills `device`; false for an unknown
// name or a failed write.
bool WriteFirstDesignFixture(const std::string& name, const std::string& folder, DeviceRecord* device);

}  // namespace setup_host
