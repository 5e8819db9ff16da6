#pragma once
// The exchange files of one setup run: setup.cfg (a chain of blocks, see
// setup_block_table.h), ptz.protocol (2,404 bytes), extsetupinfo.dat (read
// and deleted) and ipcamexsetup.dat. Create opens them in the working folder
// and holds setup.cfg, ptz.protocol and ipcamexsetup.dat open and locked
// while the pages edit their images; delete writes them back (each replaced
// as a whole) or drops the images.
//
// A setup.cfg is taken only when its chain is sound (every size at least
// 12, inside the file, the last block ending at the end of the file) and
// every block the pages read is there with its table size; blocks 33 and 34
// may be missing (their features are then off). Of two blocks with one id
// the first counts; unknown ids are carried.
#include "platform/win/locked_file.h"
#include "libs/ulmen/ipcam_ex_data.h"

#include "common/setup_pages/ptz_protocol_file.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ulmen {

using win::CLockedFile;

constexpr const char* kSetupCfgName = "setup.cfg";
constexpr const char* kPtzProtocolName = "ptz.protocol";
constexpr const char* kExtSetupInfoName = "extsetupinfo.dat";
constexpr const char* kIpCamExSetupName = "ipcamexsetup.dat";

class CSetupFileStore {
public:
    CSetupFileStore();
    ~CSetupFileStore();
    CSetupFileStore(const CSetupFileStore&) = delete;
    CSetupFileStore& operator=(const CSetupFileStore&) = delete;

    // What the loads need of the library context: the byte order of
    // setup.cfg and whether the recorder's firmware takes ipcamexsetup.dat.
    void Configure(bool hostByteOrder, bool ipcamExtEnabled);

    // 1 when setup.cfg is open, locked and sound; 0 with everything closed.
    int LoadSetupCfg();
    // 1 when ptz.protocol is open, locked and 2,404 bytes long; 0 with
    // everything closed (setup.cfg too).
    int LoadPtzProtocol();
    // Takes the flags from a 64-byte file of version 1..9 and deletes the
    // file whatever it held. 1 for such a file.
    int LoadExtSetupInfo();
    // Opens, checks and parses ipcamexsetup.dat when the firmware takes it;
    // a file that is not taken is deleted. 1 when loaded.
    int LoadIpCamExSetup();
    // A file of the run was locked by another holder (create fails then).
    bool LockRefused() const { return m_bLockRefused; }

    // The block `id` whole, head included; empty when the file has none (or,
    // for an optional block, not of its table size).
    std::span<const uint8_t> FindBlock(uint32_t id) const;
    bool HasBlock(uint32_t id) const { return !FindBlock(id).empty(); }
    // Copies a page's whole block over the image's block of that id. 1 when
    // written; 0 when no image is held, the id is missing, or `size` or the
    // block's own head do not match the image's block.
    int WriteBlock(uint32_t id, const void* block, size_t size);

    // The 2,404 bytes of ptz.protocol as read.
    void CopyPtzProtocol(uint8_t* destination) const;

    // Takes the Device page's table: every record that differs is copied into
    // the library's table and rewritten in the file image. A record whose
    // text would not fit its record size keeps its old text and old entry.
    void StoreIpCamExData(const IPCAM_EX_DATA& table);

    // 1 when ptz.protocol was written back whole; it is closed in any case.
    int WritePtzProtocol();
    // Writes setup.cfg (and ipcamexsetup.dat when a record changed); 0 when
    // a write failed (that file stays as it was). Closes and resets.
    int SaveSetupFiles();
    // Closes setup.cfg and ipcamexsetup.dat unwritten and resets; 1.
    int DiscardSetupFiles();

    // A setup.cfg image is held.
    bool IsLoaded() const { return m_bLoaded; }
    bool ExtFlagA() const { return m_bExtFlagA; }
    bool ExtFlagB() const { return m_bExtFlagB; }
    bool ExtFlagC() const { return m_bExtFlagC; }
    // Create clears B and C for firmware or models that do not take them.
    void ClearExtFlagsBC() { m_bExtFlagB = m_bExtFlagC = false; }
    const EXT_SETUP_INFO& ExtSetupInfo() const { return m_extSetupInfo; }

    // The parsed cameras of ipcamexsetup.dat (all zero when none was loaded).
    const IPCAM_EX_DATA& IpCamExData() const { return *m_ipcamExData; }
    bool IpCamExOpen() const { return m_ipcamFile.IsOpen(); }
    // At least one record was rewritten (kept after the save, for its result).
    bool IpCamExtChanged() const { return m_bIpCamExtChanged; }
    // A "url" line was read: rewritten records all carry one.
    bool IpCamUrlPresent() const { return m_bUrlPresent; }

    uint32_t Swap32(uint32_t v) const;

private:
    // Walks the chain; false when it is not sound.
    bool ChainIsSound() const;
    bool RequiredBlocksPresent() const;
    // The offset of the first block of `id`, or -1.
    long FirstBlockAt(uint32_t id) const;
    void ParseIpCamRecords();
    void ResetIpCamEx();
    void CloseAll();
    // Closes setup.cfg and ipcamexsetup.dat, drops their images, resets.
    void Reset();

    bool m_bHostOrder = false;
    bool m_bIpCamExtEnabled = false;
    bool m_bLoaded = false;
    bool m_bLockRefused = false;

    CLockedFile m_setupFile;
    std::vector<uint8_t> m_setupImage;
    CLockedFile m_ptzFile;
    std::array<uint8_t, setup_pages::kPtzProtocolFileSize> m_ptzImage{};

    EXT_SETUP_INFO m_extSetupInfo{};
    bool m_bExtFlagA = false;
    bool m_bExtFlagB = false;
    bool m_bExtFlagC = false;

    CLockedFile m_ipcamFile;
    std::vector<uint8_t> m_ipcamImage;  // the whole file: head and records
    uint32_t m_nIpCamVersion = 0;
    uint32_t m_nIpCamCount = 0;
    uint32_t m_nIpCamRecordSize = 0;
    std::unique_ptr<IPCAM_EX_DATA> m_ipcamExData;
    bool m_bIpCamExtChanged = false;
    bool m_bUrlPresent = false;
};

}  // namespace ulmen
