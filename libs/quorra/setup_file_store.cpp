/*
 * Keeps two exchange files open while images of them in memory are edited, then writes the images
 * back through the same file objects. OpenSetupFile has to come first: it releases whatever the
 * store held, and OpenPtzProtocol fails without the image it makes. m_bLoaded is set only when
 * both files have been read, and WriteSetupFile writes nothing without it. Each write closes its
 * file and frees its image whether or not it succeeded, so repeating a write returns 0.
 */
#include "libs/quorra/setup_file_store.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quorra {

namespace {

using win::CLockedFile;

// Opens `name` locked and reads it whole; true only for exactly `size` bytes.
bool OpenExact(CLockedFile& file, const char* name, size_t size, uint8_t* image) {
    if (file.Open(name, CLockedFile::Access::ReadWriteLocked) != CLockedFile::OpenResult::Opened) return false;
    if (file.Size() != static_cast<long long>(size)) return false;  // not read at all
    std::vector<uint8_t> bytes;
    // The count is checked again after reading because the copy below takes `size` bytes whatever
    // the vector holds.
    if (!file.ReadAll(&bytes) || bytes.size() != size) return false;
    std::memcpy(image, bytes.data(), size);
    return true;
}

}  // namespace

int CSetupFileStore::OpenSetupFile() {
    ReleaseAll();
    m_image = std::make_unique<SETUP_CFG_IMAGE>();
    if (!OpenExact(m_setupFile, kSetupCfgName, kSetupCfgSize, reinterpret_cast<uint8_t*>(m_image.get()))) {
        ReleaseAll();
        return 0;
    }
    return 1;
}

int CSetupFileStore::OpenPtzProtocol() {
    m_ptzFile.Close();
    m_ptzImage = std::make_unique<std::array<uint8_t, setup_pages::kPtzProtocolFileSize>>();
    // Without the setup.cfg image the test stops here and ptz.protocol is not opened.
    if (!m_image || !OpenExact(m_ptzFile, kPtzProtocolName, m_ptzImage->size(), m_ptzImage->data())) {
        ReleaseAll();
        return 0;
    }
    m_bLoaded = true;
    return 1;
}

int CSetupFileStore::ReadExtSetupInfo() {
    m_dwExtSetupWord = 0;
    CLockedFile file;
    if (file.Open(kExtSetupInfoName, CLockedFile::Access::ReadOnly) != CLockedFile::OpenResult::Opened) return 0;
    std::vector<uint8_t> bytes;
    // Taken before Remove, and needed because the read is limited to the first 64 bytes: a
    // 100-byte file still gives its first word but returns 0.
    const long long size = file.Size();
    const bool read = file.ReadFirst(kExtSetupInfoSize, &bytes);
    // Read once per run, whatever the file held.
    file.Remove();
    uint8_t first[4] = {};
    // An empty file is read as nothing: its (null) data is never copied.
    if (read && !bytes.empty()) std::memcpy(first, bytes.data(), std::min<size_t>(bytes.size(), sizeof first));
    // Copied in memory order: a file of just the bytes 34 12 gives 0x1234 on a little-endian PC.
    std::memcpy(&m_dwExtSetupWord, first, sizeof first);
    return read && size == static_cast<long long>(kExtSetupInfoSize) && bytes.size() == kExtSetupInfoSize ? 1 : 0;
}

void CSetupFileStore::GetSection(SetupSection section, uint8_t* out) const {
    // The range test must come before the table lookup, which has no check of its own.
    if (!out || section < 0 || section >= SECTION_COUNT) return;
    const SetupSectionSpan span = kSetupSections[section];
    if (m_image) std::memcpy(out, reinterpret_cast<const uint8_t*>(m_image.get()) + span.offset, span.size);
    else std::memset(out, 0, span.size);
}

void CSetupFileStore::SetSection(SetupSection section, const uint8_t* in) {
    if (!in || !m_image || section < 0 || section >= SECTION_COUNT) return;
    const SetupSectionSpan span = kSetupSections[section];
    std::memcpy(reinterpret_cast<uint8_t*>(m_image.get()) + span.offset, in, span.size);
}

void CSetupFileStore::GetPtzProtocol(uint8_t* out) const {
    if (!out) return;
    if (m_ptzImage) std::memcpy(out, m_ptzImage->data(), m_ptzImage->size());
    else std::memset(out, 0, setup_pages::kPtzProtocolFileSize);
}

int CSetupFileStore::WriteSetupFile() {
    const bool written = m_bLoaded && m_image && m_setupFile.IsOpen() &&
                         m_setupFile.Replace(reinterpret_cast<const uint8_t*>(m_image.get()), kSetupCfgSize);
    CloseSetupFile();
    return written ? 1 : 0;
}

void CSetupFileStore::CloseSetupFile() {
    m_setupFile.Close();
    m_image.reset();
    m_bLoaded = false;
}

int CSetupFileStore::WritePtzProtocol() {
    const bool written = m_ptzImage && m_ptzFile.IsOpen() && m_ptzFile.Replace(m_ptzImage->data(), m_ptzImage->size());
    m_ptzFile.Close();
    m_ptzImage.reset();
    return written ? 1 : 0;
}

void CSetupFileStore::ReleaseAll() {
    m_ptzFile.Close();
    m_ptzImage.reset();
    CloseSetupFile();
}

}  // namespace quorra
