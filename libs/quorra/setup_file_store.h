#pragma once
// The exchange files of a first-design setup run: setup.cfg (the 12,124-byte
// image of setup_cfg_image.h), ptz.protocol (2,404 bytes) and
// extsetupinfo.dat (64 bytes, of which only the first word is kept). Create
// opens setup.cfg and ptz.protocol in the working folder and holds them
// open and locked while the pages edit the images; the pages copy whole
// sections out and back; close writes ptz.protocol back and setup.cfg when
// the pages were saved. A write replaces the file as a whole (temporary file
// renamed over it), so a failed write leaves the old file as it was.
#include "libs/quorra/setup_cfg_image.h"

#include "platform/win/locked_file.h"
#include "common/setup_pages/ptz_protocol_file.h"

#include <array>
#include <cstdint>
#include <memory>

namespace quorra {

constexpr const char* kSetupCfgName = "setup.cfg";
constexpr const char* kPtzProtocolName = "ptz.protocol";
constexpr const char* kExtSetupInfoName = "extsetupinfo.dat";

class CSetupFileStore {
public:
    CSetupFileStore() = default;
    ~CSetupFileStore() { ReleaseAll(); }
    CSetupFileStore(const CSetupFileStore&) = delete;
    CSetupFileStore& operator=(const CSetupFileStore&) = delete;

    // 1 when setup.cfg is open, locked and exactly 12,124 bytes; 0 with
    // everything the store holds released.
    int OpenSetupFile();
    // 1 when ptz.protocol is open, locked and exactly 2,404 bytes; 0 with
    // everything released, setup.cfg too.
    int OpenPtzProtocol();
    // Keeps the first word of extsetupinfo.dat as stored (0 without a file;
    // a short file gives what it holds, the rest 0), then deletes the file.
    // 1 when it was exactly 64 bytes.
    int ReadExtSetupInfo();
    uint32_t ExtSetupWord() const { return m_dwExtSetupWord; }

    // Whole sections between the image and a buffer of the section's size.
    // Without an image the getters give zeros and the setters do nothing.
    void GetSection(SetupSection section, uint8_t* out) const;
    void SetSection(SetupSection section, const uint8_t* in);
    void GetCameraSection(uint8_t* out) const { GetSection(SECTION_CAMERA, out); }
    void SetCameraSection(const uint8_t* in) { SetSection(SECTION_CAMERA, in); }
    void GetScheduleSection(uint8_t* out) const { GetSection(SECTION_SCHEDULE, out); }
    void SetScheduleSection(const uint8_t* in) { SetSection(SECTION_SCHEDULE, in); }
    void GetDisplaySection(uint8_t* out) const { GetSection(SECTION_DISPLAY, out); }
    void SetDisplaySection(const uint8_t* in) { SetSection(SECTION_DISPLAY, in); }
    void GetEventSection(uint8_t* out) const { GetSection(SECTION_EVENT, out); }
    void SetEventSection(const uint8_t* in) { SetSection(SECTION_EVENT, in); }
    void GetNetworkSection(uint8_t* out) const { GetSection(SECTION_NETWORK, out); }
    void SetNetworkSection(const uint8_t* in) { SetSection(SECTION_NETWORK, in); }
    void GetSystemSection(uint8_t* out) const { GetSection(SECTION_SYSTEM, out); }
    void SetSystemSection(const uint8_t* in) { SetSection(SECTION_SYSTEM, in); }
    // The whole ptz.protocol image (2,404 bytes).
    void GetPtzProtocol(uint8_t* out) const;

    // Writes the image back, closes the file and frees the image; 1 only
    // when all 12,124 bytes were written (0 also when nothing is loaded).
    int WriteSetupFile();
    // Closes setup.cfg unwritten and frees the image.
    void CloseSetupFile();
    // As WriteSetupFile for ptz.protocol.
    int WritePtzProtocol();
    // Closes both files unwritten and frees both images.
    void ReleaseAll();

    // setup.cfg and ptz.protocol were both opened and read.
    bool IsLoaded() const { return m_bLoaded; }
    bool PtzProtocolOpen() const { return m_ptzFile.IsOpen(); }
    bool SetupFileOpen() const { return m_setupFile.IsOpen(); }

private:
    win::CLockedFile m_setupFile;
    std::unique_ptr<SETUP_CFG_IMAGE> m_image;
    win::CLockedFile m_ptzFile;
    std::unique_ptr<std::array<uint8_t, setup_pages::kPtzProtocolFileSize>> m_ptzImage;
    uint32_t m_dwExtSetupWord = 0;
    bool m_bLoaded = false;
};

}  // namespace quorra
