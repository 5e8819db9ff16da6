#pragma once
// Exchange files of an Ex2555-series recorder, as its answer to a setup
// request leaves them in the working folder: setup.cfg built from the block
// table in either byte order (fields set by their offset in the whole
// block), its damaged forms, ptz.protocol, extsetupinfo.dat and
// ipcamexsetup.dat; and the named fixtures the test host offers.
#include "testing/setup_host/setup_records.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace setup_host {

class CEx2555SetupCfg {
public:
    // Every block of the table, in table order, payloads zero; numbers
    // big-endian unless `hostOrder`.
    explicit CEx2555SetupCfg(bool hostOrder = false);

    bool HostOrder() const { return m_bHostOrder; }
    // Offsets count from the start of the block (head included).
    void SetU32(uint32_t id, size_t offset, uint32_t value);
    void SetU16(uint32_t id, size_t offset, uint16_t value);
    void SetBytes(uint32_t id, size_t offset, std::string_view bytes);
    uint32_t GetU32(uint32_t id, size_t offset) const;
    // The first block of `id`, whole.
    std::vector<uint8_t> Block(uint32_t id) const;

    // Damage and additions: a block taken out; a block of `size` bytes (head
    // included, payload filled with `fill`) put at the end; the size word of
    // the first block of `id` made to say `size`; bytes after the last block.
    void Remove(uint32_t id);
    void Append(uint32_t id, uint32_t size, uint8_t fill = 0);
    void SetHeadSize(uint32_t id, uint32_t size);
    void SetTrailing(std::string_view bytes) { m_trailing.assign(bytes); }

    std::vector<uint8_t> Bytes() const;

private:
    struct Block_ {
        uint32_t id;
        std::vector<uint8_t> bytes;
    };
    Block_* Find(uint32_t id);
    const Block_* Find(uint32_t id) const;
    void Store32(uint8_t* at, uint32_t value) const;

    bool m_bHostOrder;
    std::vector<Block_> m_blocks;
    std::string m_trailing;
};

// The damaged forms of setup.cfg.
enum class DamagedSetupCfg {
    MissingBlock,   // block 20 left out
    DuplicateId,    // a second block 22 (filled with 0xEE) after the last
    SizeZero,       // block 5 says size 0
    SizePastEnd,    // the last block says it runs past the end
    UnknownId,      // an extra block of id 99
    WrongSize,      // block 4 one word longer than its table size
    TrailingBytes,  // five bytes after the last block
};
std::vector<uint8_t> MakeDamagedSetupCfg(DamagedSetupCfg kind, bool hostOrder = false);
const char* DamagedSetupCfgName(DamagedSetupCfg kind);

// ptz.protocol: the count in the recorder's order and the names.
std::vector<uint8_t> MakePtzProtocol(const std::vector<std::string>& names, bool hostOrder = false);

// extsetupinfo.dat: version, feature words A and B, feature byte C, padded
// or cut to `size` bytes.
std::vector<uint8_t> MakeExtSetupInfo(uint32_t version, uint32_t featureA, uint32_t featureB, uint8_t featureC,
                                      size_t size = 64);

struct IpCamFixtureRecord {
    std::string model;
    std::string mac;
    std::string url;  // no "url" line when empty
    std::vector<std::string> profiles;
    int selected = 0;
};
// The record's text lines.
std::string IpCamRecordText(const IpCamFixtureRecord& record);
// ipcamexsetup.dat: head {version, count, record size} and the records'
// texts, each NUL-filled (or cut) to the record size.
std::vector<uint8_t> MakeIpCamExSetup(const std::vector<IpCamFixtureRecord>& records, uint32_t recordSize = 1024,
                                      uint32_t version = 1);
// A file whose head is given outright, with `bodySize` bytes of records.
std::vector<uint8_t> MakeIpCamExHead(uint32_t version, uint32_t count, uint32_t recordSize, size_t bodySize);

// Blocks 32 and 22 of a recorder with users: the groups GUEST, ADMINISTRATOR,
// OPERATORS (group 2) and VIEWERS (group 3) with authorities and channels
// among the first `channels`, and the users ADMIN ("4321", administrator),
// operator ("op2024", group 2) and viewer ("view99", group 3), passwords
// enciphered with the installation's setup pair.
void AddEx2555UsersAndGroups(CEx2555SetupCfg& cfg, uint32_t channels);

// One IP camera slot of block 30 as a recorder stores it.
struct IpCamSlot {
    uint32_t driver = 0;  // 1 ZRX, 2 AXIS, 4 ONVIF
    std::string address;
    std::string user;
    std::u16string password;  // enciphered with the installation's setup pair
    uint32_t rtspPort = 554;
    uint32_t httpPort = 80;
    std::string model;
    uint32_t profile1 = 0;
    uint32_t profile2 = 0;
    uint32_t rtpMode = 0;  // 0 UDP, 1 TCP
};
void SetEx2555IpCamera(CEx2555SetupCfg& cfg, size_t slot, const IpCamSlot& camera);

// The named fixtures of the test host: "ex2555-m5" is a model-5 recorder of
// 16 channels on firmware 3605 with every exchange file, two IP cameras,
// the users above, motion areas marked on channel 0, a weekly schedule and
// one special day; "ex2555-m5-pc" the same recorder with its files in the
// PC's byte order. "ex2555-m9-onvif" is an all-IP model-9 recorder of 8
// channels on firmware 3605 with two registered ONVIF cameras (slots 0 and
// 1, the first reporting a web address) and a ZRX camera in slot 2.
// Writes the files into `folder` and fills `device`; false for an unknown
// name or a failed write.
bool WriteEx2555Fixture(const std::string& name, const std::string& folder, DeviceRecord* device);

}  // namespace setup_host
