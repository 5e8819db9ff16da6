#pragma once
// Stores the export stream of one job as export files (.exp): names and
// creates each file, appends the recorder's records through a staging
// buffer, fixes up the file head at close, rewrites the head on request and,
// for AVI jobs, converts the finished file and removes it.
#include <cstdint>
#include <memory>
#include <string>

#include "common/exp_layout/exp_layout.h"
#include "libs/carvell/avi_export_writer.h"
#include "libs/carvell/exp_file_reader.h"
#include "libs/carvell/export_lists.h"
#include "platform/win/zr_export.h"

namespace carvell {

// One file handle; every operation reports 1/0.
class CEXTFile {
public:
    enum { MODE_READ = 0, MODE_WRITE = 1, MODE_READ_WRITE = 2 };
    enum { SEEK_FROM_START = 0, SEEK_FROM_END = 1, SEEK_FROM_CURRENT = 2 };
    CEXTFile() = default;
    virtual ~CEXTFile();
    CEXTFile(const CEXTFile&) = delete;
    CEXTFile& operator=(const CEXTFile&) = delete;

    // Opens the file, creating it when missing.
    int Open(const std::string& path, int mode);
    // Flushes what was written to the disc and closes; 0 when either fails.
    int Close();
    int Write(const void* data, uint32_t count);
    int Read(void* data, uint32_t count);
    // Reads up to `count` bytes; the number read.
    uint32_t ReadSome(void* data, uint32_t count);
    int Seek(int64_t offset, int origin);
    int64_t Size() const;
    bool IsOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    std::string m_path;
    bool m_written = false;
};

constexpr uint32_t kStagingSize = 0x80000;  // 524,288 bytes
// The head read and fixed up when a file is closed.
constexpr uint32_t kExpHeadReadSize = zr_exp::kExpFileHeadSize;

class ZR_EXPORT CEXTSave {
public:
    CEXTSave();
    ~CEXTSave();
    CEXTSave(const CEXTSave&) = delete;
    CEXTSave& operator=(const CEXTSave&) = delete;

    int OpenFS();
    int CloseFS();
    int SaveData(_tagExportChunk chunk, const uint8_t* data, uint32_t ipCameraMask);
    int EnforceCloseFile(int finish);
    void DeleteCurrentFile();
    const std::u16string& GetTempPathW() const { return m_tempDayFolder; }
    const std::u16string& GetFileName() const { return m_currentPath; }
    // Bytes of every file under the folder and its subfolders.
    int64_t GetFolderSize(const std::u16string& folder);
    // 1 when the whole export file was converted, 0 on failure.
    int ConvertToAVI(const std::u16string& expPath, const std::u16string& aviPath, int serverTime, int standardCodes);

    uint32_t RecordCount() const { return m_recordCount; }

private:
    void InitBuffer();
    void ResetBuffer();
    void SaveBuffer(uint32_t length, const uint8_t* data, int flag);
    int SaveBufferToFile();

    int StartFile(const _tagExportChunk& chunk, const uint8_t* data, uint32_t ipCameraMask);
    int StoreRecord(const uint8_t* data, uint32_t length);
    int CloseFile();
    int FinishExport(const _tagExportChunk& chunk);
    int RewriteHead(const uint8_t* data, uint32_t length);
    // Stages a payload, or writes it straight behind the staged bytes when
    // it is larger than the buffer; 0 or 5.
    int Stage(const uint8_t* data, uint32_t length);
    int FailWrite();

    std::unique_ptr<CEXTFile> m_file;
    std::unique_ptr<uint8_t[]> m_buffer;
    uint32_t m_fill = 0;
    std::u16string m_currentPath;
    // The current file is a finished export: it is the user's, and the
    // clean-up of a later job that ends early never deletes it.
    bool m_bFileFinished = false;
    std::u16string m_destRoot;
    std::u16string m_tempDayFolder;
    uint32_t m_recordCount = 0;
    _tagExportChunk m_lastChunk{};
    CExpFileReader m_reader;
    CAviExportWriter m_writer;
};

}  // namespace carvell
