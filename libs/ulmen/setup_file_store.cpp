/*
 * Holds one setup run's files as in-memory images, which the pages read and overwrite block by
 * block until a save or discard. Configure comes before the loads, because the chain walk needs
 * the byte order and the camera load needs its firmware switch. LoadSetupCfg comes first among the
 * loads, since it closes all files and clears the lock flag. SaveSetupFiles and DiscardSetupFiles
 * both end in Reset, while ptz.protocol goes its own way through WritePtzProtocol.
 */
#include "libs/ulmen/setup_file_store.h"

#include "libs/ulmen/setup_block_table.h"
#include "platform/win/byte_order.h"

#include <cstring>

namespace ulmen {

namespace {

using OpenResult = CLockedFile::OpenResult;
using Access = CLockedFile::Access;

}  // namespace

CSetupFileStore::CSetupFileStore() : m_ipcamExData(std::make_unique<IPCAM_EX_DATA>()) {
    // StoreIpCamExData compares whole tables with memcmp, so every byte here needs a defined
    // value, padding included.
    std::memset(m_ipcamExData.get(), 0, sizeof(IPCAM_EX_DATA));
}

// Nothing is written here: edits not saved by then are dropped with the images.
CSetupFileStore::~CSetupFileStore() { CloseAll(); }

void CSetupFileStore::Configure(bool hostByteOrder, bool ipcamExtEnabled) {
    m_bHostOrder = hostByteOrder;
    m_bIpCamExtEnabled = ipcamExtEnabled;
}

// Callers pass a value loaded as little-endian. In a swapped file the bytes 00 00 00 05 load as
// 0x05000000 and come out as 5.
uint32_t CSetupFileStore::Swap32(uint32_t v) const { return m_bHostOrder ? v : win::ByteSwap32(v); }

int CSetupFileStore::LoadSetupCfg() {
    CloseAll();
    // Cleared only here; the later loads just set it, so a refusal by any file of the run stays
    // visible.
    m_bLockRefused = false;
    const OpenResult opened = m_setupFile.Open(kSetupCfgName, Access::ReadWriteLocked);
    if (opened == OpenResult::Locked) m_bLockRefused = true;
    // The order matters: RequiredBlocksPresent builds spans from the sizes in the heads, which
    // ChainIsSound must have checked against the image first.
    if (opened != OpenResult::Opened || !m_setupFile.ReadAll(&m_setupImage) || !ChainIsSound() ||
        !RequiredBlocksPresent()) {
        CloseAll();
        return 0;
    }
    m_bLoaded = true;
    return 1;
}

int CSetupFileStore::LoadPtzProtocol() {
    std::vector<uint8_t> bytes;
    const OpenResult opened = m_ptzFile.Open(kPtzProtocolName, Access::ReadWriteLocked);
    if (opened == OpenResult::Locked) m_bLockRefused = true;
    // The size must match exactly, as the copy below reads the full length of m_ptzImage from
    // these bytes.
    if (opened != OpenResult::Opened || !m_ptzFile.ReadAll(&bytes) || bytes.size() != m_ptzImage.size()) {
        CloseAll();
        return 0;
    }
    std::memcpy(m_ptzImage.data(), bytes.data(), m_ptzImage.size());
    return 1;
}

int CSetupFileStore::LoadExtSetupInfo() {
    m_bExtFlagA = m_bExtFlagB = m_bExtFlagC = false;
    std::memset(&m_extSetupInfo, 0, sizeof m_extSetupInfo);
    CLockedFile file;
    if (file.Open(kExtSetupInfoName, Access::ReadOnly) != OpenResult::Opened) return 0;
    std::vector<uint8_t> bytes;
    const bool read = file.ReadAll(&bytes);
    // Removed before the read result is looked at, so a file that could not be read does not stay
    // behind either.
    file.Remove();
    if (!read) return 0;
    // The flags come from whatever of the 64 bytes the file holds (the rest
    // reads as zero); only a file of exactly 64 bytes is a success.
    const bool whole = bytes.size() == sizeof m_extSetupInfo;
    // Pads a short file and cuts a long one to 64 bytes, so the loads below stay in range; the
    // true length had to be compared before this.
    bytes.resize(sizeof m_extSetupInfo, 0);
    std::memcpy(&m_extSetupInfo, bytes.data(), sizeof m_extSetupInfo);
    const uint32_t version = win::LoadLE32(bytes.data() + offsetof(EXT_SETUP_INFO, dwVersion));
    // For another version the flags stay false, though m_extSetupInfo keeps the bytes read.
    if (version >= 1 && version <= 9) {
        m_bExtFlagA = win::LoadLE32(bytes.data() + offsetof(EXT_SETUP_INFO, dwFeatureA)) == 1;
        m_bExtFlagB = win::LoadLE32(bytes.data() + offsetof(EXT_SETUP_INFO, dwFeatureB)) == 1;
        m_bExtFlagC = m_bExtFlagB && m_extSetupInfo.byFeatureC != 0;
    }
    return whole ? 1 : 0;
}

int CSetupFileStore::LoadIpCamExSetup() {
    ResetIpCamEx();
    const OpenResult opened = m_ipcamFile.Open(kIpCamExSetupName, Access::ReadWriteLocked);
    if (opened == OpenResult::Locked) m_bLockRefused = true;
    if (opened != OpenResult::Opened) return 0;  // a locked file is another's: left alone
    // With the firmware switch off the file is not even read; it counts as not taken and is
    // removed below.
    bool taken = m_bIpCamExtEnabled && m_ipcamFile.ReadAll(&m_ipcamImage) && m_ipcamImage.size() >= kIpCamExHeadSize;
    if (taken) {
        m_nIpCamVersion = win::LoadLE32(m_ipcamImage.data());
        m_nIpCamCount = win::LoadLE32(m_ipcamImage.data() + 4);
        m_nIpCamRecordSize = win::LoadLE32(m_ipcamImage.data() + 8);
        // The count and record size are limited before they are multiplied, and the file must end
        // with its last record: 3 records of r bytes need the head plus 3r. A count of 0 passes
        // with a bare head.
        taken = m_nIpCamVersion == kIpCamExVersion && m_nIpCamCount <= kIpCamExRecordMax &&
                m_nIpCamRecordSize <= kIpCamExRecordSizeMax &&
                m_ipcamImage.size() == kIpCamExHeadSize + size_t{m_nIpCamCount} * m_nIpCamRecordSize;
    }
    if (!taken) {
        m_ipcamFile.Remove();
        ResetIpCamEx();
        return 0;
    }
    ParseIpCamRecords();
    return 1;
}

// Relies on the checks in LoadIpCamExSetup: the count fits data.records and each record lies
// inside the image.
void CSetupFileStore::ParseIpCamRecords() {
    IPCAM_EX_DATA& data = *m_ipcamExData;
    data.dwLoaded = 1;
    data.dwVersion = m_nIpCamVersion;
    data.dwCount = m_nIpCamCount;
    data.dwRecordSize = m_nIpCamRecordSize;
    for (uint32_t i = 0; i < m_nIpCamCount; ++i) {
        const uint8_t* record = m_ipcamImage.data() + kIpCamExHeadSize + size_t{i} * m_nIpCamRecordSize;
        ParseIpCamRecord(record, m_nIpCamRecordSize, &data.records[i], &m_bUrlPresent);
    }
}

void CSetupFileStore::ResetIpCamEx() {
    m_ipcamFile.Close();
    m_ipcamImage.clear();
    m_nIpCamVersion = m_nIpCamCount = m_nIpCamRecordSize = 0;
    std::memset(m_ipcamExData.get(), 0, sizeof(IPCAM_EX_DATA));
    m_bIpCamExtChanged = false;
    m_bUrlPresent = false;
}

// Each size of at least 12 moves the walk forward, so it ends. Comparing with size - at avoids an
// overflowing sum. In a 40-byte file, blocks of 24 and 16 are sound; 24 and 20 are not, as only 16
// bytes remain. An empty file fails.
bool CSetupFileStore::ChainIsSound() const {
    const size_t size = m_setupImage.size();
    size_t at = 0;
    while (at < size) {
        if (size - at < kSetupBlockHeadSize) return false;
        const uint32_t blockSize = Swap32(win::LoadLE32(m_setupImage.data() + at + kBlockSizeAt));
        if (blockSize < kSetupBlockHeadSize || blockSize > size - at) return false;
        at += blockSize;
    }
    return size > 0;
}

long CSetupFileStore::FirstBlockAt(uint32_t id) const {
    size_t at = 0;
    while (at + kSetupBlockHeadSize <= m_setupImage.size()) {
        const uint8_t* head = m_setupImage.data() + at;
        if (Swap32(win::LoadLE32(head + kBlockIdAt)) == id) return static_cast<long>(at);
        const uint32_t size = Swap32(win::LoadLE32(head + kBlockSizeAt));
        if (size < kSetupBlockHeadSize) break;  // never in a loaded image
        at += size;
    }
    return -1;
}

bool CSetupFileStore::RequiredBlocksPresent() const {
    for (const SetupBlockSpec& spec : SetupBlockTable()) {
        if (spec.optional) continue;
        // FindBlock gives an empty span for a missing block and for one of the wrong size, so this
        // one comparison catches both.
        if (FindBlock(spec.id).size() != spec.size) return false;
    }
    return true;
}

// The span points into m_setupImage: it shows later WriteBlock changes and is valid only until
// Reset drops the image. An id outside the table is returned with whatever size its head gives.
std::span<const uint8_t> CSetupFileStore::FindBlock(uint32_t id) const {
    const long at = FirstBlockAt(id);
    if (at < 0) return {};
    const uint8_t* head = m_setupImage.data() + at;
    const uint32_t size = Swap32(win::LoadLE32(head + kBlockSizeAt));
    const SetupBlockSpec* spec = FindSetupBlockSpec(id);
    if (spec && spec->size != size) return {};
    return {head, size};
}

int CSetupFileStore::WriteBlock(uint32_t id, const void* block, size_t size) {
    if (m_setupImage.empty() || !block) return 0;
    const std::span<const uint8_t> target = FindBlock(id);
    if (target.empty() || target.size() != size) return 0;
    const uint8_t* src = static_cast<const uint8_t*>(block);
    // The page's head must still name this block, or the chain would break.
    if (std::memcmp(src + kBlockSizeAt, target.data() + kBlockSizeAt, 8) != 0) return 0;
    // The span is read-only, so its offset is used to reach the writable image. The sizes are
    // equal, so no later block moves. The head word at offset 0 was not compared and is taken from
    // the page.
    std::memcpy(m_setupImage.data() + (target.data() - m_setupImage.data()), src, size);
    return 1;
}

void CSetupFileStore::CopyPtzProtocol(uint8_t* destination) const {
    if (destination) std::memcpy(destination, m_ptzImage.data(), m_ptzImage.size());
}

void CSetupFileStore::StoreIpCamExData(const IPCAM_EX_DATA& table) {
    IPCAM_EX_DATA& mine = *m_ipcamExData;
    // With no file loaded or no records there is no text to rewrite, and an unchanged table must
    // not set the changed flag.
    if (!m_ipcamFile.IsOpen() || m_nIpCamCount < 1 || std::memcmp(&table, &mine, sizeof table) == 0) return;
    for (uint32_t i = 0; i < m_nIpCamCount; ++i) {
        if (std::memcmp(&table.records[i], &mine.records[i], sizeof(IPCAM_EX_RECORD)) == 0) continue;
        const std::string text = FormatIpCamRecord(table.records[i], m_bUrlPresent);
        // A text of exactly the record size still fits, then without a zero after it.
        if (text.size() > m_nIpCamRecordSize) continue;  // would spill into the next record
        mine.records[i] = table.records[i];
        m_bIpCamExtChanged = true;
        uint8_t* record = m_ipcamImage.data() + kIpCamExHeadSize + size_t{i} * m_nIpCamRecordSize;
        // Clears the old text first, or the tail of a longer one would remain behind a shorter
        // one.
        std::memset(record, 0, m_nIpCamRecordSize);
        std::memcpy(record, text.data(), text.size());
    }
}

int CSetupFileStore::WritePtzProtocol() {
    const bool written = m_ptzFile.IsOpen() && m_ptzFile.Replace(m_ptzImage.data(), m_ptzImage.size());
    m_ptzFile.Close();
    // The image is dropped even after a failed write, so a second call cannot retry: the file is
    // closed by then and the result is 0.
    m_ptzImage.fill(0);
    return written ? 1 : 0;
}

int CSetupFileStore::SaveSetupFiles() {
    bool ok = true;
    if (m_bLoaded) {
        ok = m_setupFile.IsOpen() && m_setupFile.Replace(m_setupImage.data(), m_setupImage.size());
        // Tried even when setup.cfg failed, so one file may be saved and the other not while the
        // result is 0. With nothing loaded, both are skipped and the result is 1.
        if (m_bIpCamExtChanged && m_ipcamFile.IsOpen() &&
            !m_ipcamFile.Replace(m_ipcamImage.data(), m_ipcamImage.size()))
            ok = false;
    }
    // The delete result still tells whether ipcamexsetup.dat was saved.
    const bool ipcamChanged = m_bIpCamExtChanged;
    Reset();
    m_bIpCamExtChanged = ipcamChanged;
    return ok ? 1 : 0;
}

int CSetupFileStore::DiscardSetupFiles() {
    Reset();
    return 1;
}

// Leaves ptz.protocol and the extsetupinfo.dat flags alone; CloseAll adds the former.
void CSetupFileStore::Reset() {
    m_setupFile.Close();
    m_setupImage.clear();
    m_setupImage.shrink_to_fit();
    ResetIpCamEx();
    m_bLoaded = false;
}

void CSetupFileStore::CloseAll() {
    m_ptzFile.Close();
    m_ptzImage.fill(0);
    Reset();
}

}  // namespace ulmen
