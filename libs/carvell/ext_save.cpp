#include "libs/carvell/ext_save.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>

#include "common/exp_layout/exp_layout.h"
#include "common/md5/md5.h"
#include "imports/yarrik/common_api.h"
#include "libs/carvell/disc_destination.h"
#include "libs/carvell/export_names.h"
#include "platform/win/byte_order.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_paths.h"

namespace carvell {

namespace {

using zr_exp::kExpHeadDigestOffset;
using zr_exp::kExpTimeZoneFlagOffset;
using zr_exp::kExpVersionOffset;

std::string Utf8(const std::u16string& s) { return win::Utf16ToUtf8(s); }
std::u16string Utf16(const std::string& s) { return win::Utf8ToUtf16(s); }

bool MakeFolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

// What a file's head says about the fix-ups it takes at close.
struct HeadLayout {
    bool bigEndian = false;
    bool hasVersion = true;
};

HeadLayout LayoutOf(const uint8_t* head) {
    HeadLayout l;
    const zr_exp::ExpModel* model = zr_exp::FindExpModel(head + zr_exp::kExpModelOffset);
    if (model) {
        l.bigEndian = model->bigEndian;
        l.hasVersion = model->hasInfo;
    }
    return l;
}

// Versions 4 and 5 keep the MD5 of the bytes in front of it.
void StoreHeadDigest(uint8_t* head) { g_md5.Digest(head, kExpHeadDigestOffset, head + kExpHeadDigestOffset); }

}  // namespace

CEXTSave::CEXTSave() { std::memset(&m_lastChunk, 0, sizeof m_lastChunk); }

CEXTSave::~CEXTSave() {
    if (m_file) m_file->Close();
}

void CEXTSave::InitBuffer() {
    if (!m_buffer) m_buffer.reset(new (std::nothrow) uint8_t[kStagingSize]);
    m_fill = 0;
    m_recordCount = 0;
}

void CEXTSave::ResetBuffer() {
    if (m_buffer) std::memset(m_buffer.get(), 0, 4);
    m_fill = 0;
}

void CEXTSave::SaveBuffer(uint32_t length, const uint8_t* data, int /*flag*/) {
    if (!data || !m_buffer || length > kStagingSize - m_fill) return;
    std::memcpy(m_buffer.get() + m_fill, data, length);
    m_fill += length;
}

int CEXTSave::SaveBufferToFile() {
    if (m_fill == 0) return EXPORT_RESULT_OK;
    if (!m_file || !m_file->Write(m_buffer.get(), m_fill)) return EXPORT_RESULT_WRITE_FAILED;
    return EXPORT_RESULT_OK;
}

int CEXTSave::OpenFS() {
    if (!m_file) m_file.reset(new (std::nothrow) CEXTFile);
    if (!m_file) return EXPORT_RESULT_CREATE_FAILED;
    InitBuffer();
    if (!m_buffer) {
        m_file.reset();
        return EXPORT_RESULT_CREATE_FAILED;
    }
    ResetBuffer();
    return EXPORT_RESULT_OK;
}

int CEXTSave::CloseFS() {
    m_file.reset();
    m_buffer.reset();
    m_fill = 0;
    return EXPORT_RESULT_OK;
}

void CEXTSave::DeleteCurrentFile() {
    if (m_file) m_file->Close();
    if (!m_currentPath.empty() && !m_bFileFinished) {
        std::error_code ec;
        std::filesystem::remove(Utf8(m_currentPath), ec);
    }
    m_fill = 0;
}

int CEXTSave::FailWrite() {
    DeleteCurrentFile();
    return EXPORT_RESULT_WRITE_FAILED;
}

int CEXTSave::Stage(const uint8_t* data, uint32_t length) {
    if (!data || length == 0) return EXPORT_RESULT_OK;
    if (uint64_t(m_fill) + length >= kStagingSize) {
        if (SaveBufferToFile() != EXPORT_RESULT_OK) return EXPORT_RESULT_WRITE_FAILED;
        ResetBuffer();
    }
    if (length > kStagingSize) return m_file->Write(data, length) ? EXPORT_RESULT_OK : EXPORT_RESULT_WRITE_FAILED;
    SaveBuffer(length, data, 0);
    return EXPORT_RESULT_OK;
}

int CEXTSave::SaveData(_tagExportChunk chunk, const uint8_t* data, uint32_t ipCameraMask) {
    m_lastChunk = chunk;
    if (!m_file || !m_buffer) return EXPORT_RESULT_NO_DATA;
    const uint32_t length = data ? chunk.dwLength : 0;
    switch (chunk.dwChunkType & 0xFF) {
    case EXPORT_CHUNK_FILE_START: return StartFile(chunk, data ? data : nullptr, ipCameraMask);
    case EXPORT_CHUNK_DATA: return StoreRecord(data, length);
    case EXPORT_CHUNK_FILE_CLOSE: return CloseFile();
    case EXPORT_CHUNK_FINISHED: return FinishExport(chunk);
    case EXPORT_CHUNK_HEAD_REWRITE: return RewriteHead(data, length);
    default: return EXPORT_RESULT_OK;
    }
}

int CEXTSave::StartFile(const _tagExportChunk& chunk, const uint8_t* data, uint32_t ipCameraMask) {
    // A file still open gets its close first, so that its staged records
    // stay in it.
    if (m_file->IsOpen()) {
        const int closed = CloseFile();
        if (closed != EXPORT_RESULT_OK) return closed;
    }
    const std::time_t start = std::time_t(chunk.dwStartTime);
    std::tm local{};
    localtime_r(&start, &local);

    const std::string dest = win::MapWindowsPath(WideField(chunk.szDestFolder, 260));
    std::string day;
    if (IsDiscDestination(dest)) {
        const std::string temp = win::TempExportFolder();
        MakeFolder(temp);
        m_destRoot = Utf16(temp);
        day = DayFolder(temp, local);
        m_tempDayFolder = Utf16(day);
    } else {
        m_destRoot = Utf16(dest);
        day = DayFolder(dest, local);
    }
    MakeFolder(day);

    const auto name = ExportFileName(day, chunk, IpCameraNumber(chunk.dwChannel, ipCameraMask),
                                     CCommonAPI::GetCheckServerTime(), local);
    if (!name) return EXPORT_RESULT_CREATE_FAILED;
    const auto path = FreeFileName(name->substr(0, name->size() - 4), ".exp");
    if (!path) return EXPORT_RESULT_CREATE_FAILED;  // every numbered name is taken
    m_currentPath = Utf16(*path);
    m_bFileFinished = false;
    if (!m_file->Open(*path, CEXTFile::MODE_READ_WRITE)) return EXPORT_RESULT_CREATE_FAILED;
    m_recordCount = 0;
    ResetBuffer();
    if (Stage(data, data ? chunk.dwLength : 0) != EXPORT_RESULT_OK) return FailWrite();
    return EXPORT_RESULT_OK;
}

int CEXTSave::StoreRecord(const uint8_t* data, uint32_t length) {
    if (!m_file->IsOpen()) return EXPORT_RESULT_WRITE_FAILED;
    if (!data || length == 0) return EXPORT_RESULT_OK;
    if (Stage(data, length) != EXPORT_RESULT_OK) return FailWrite();
    ++m_recordCount;
    return EXPORT_RESULT_OK;
}

int CEXTSave::CloseFile() {
    if (!m_file->IsOpen()) return m_fill == 0 ? EXPORT_RESULT_OK : EXPORT_RESULT_WRITE_FAILED;
    if (SaveBufferToFile() != EXPORT_RESULT_OK) return FailWrite();
    ResetBuffer();

    // A head shorter than its blocks gets only the fix-ups it has room for.
    // The time-zone flag (the recorder-time option) goes in the head's byte
    // order, as the viewer reads it.
    uint8_t head[kExpHeadReadSize] = {};
    if (!m_file->Seek(0, CEXTFile::SEEK_FROM_START)) return FailWrite();
    const uint32_t size = m_file->ReadSome(head, sizeof head);
    if (size >= zr_exp::kExpHeadSize) {
        const HeadLayout layout = LayoutOf(head);
        win::Store32(head + zr_exp::kExpRecordCountOffset, m_recordCount, layout.bigEndian);
        const uint32_t version = size >= kExpVersionOffset + 4 && layout.hasVersion
                                     ? win::Load32(head + kExpVersionOffset, layout.bigEndian)
                                     : 0;
        const bool flagFits = zr_exp::ExpHasExtension(version) && size >= kExpTimeZoneFlagOffset + 4;
        if (flagFits)
            win::Store32(head + kExpTimeZoneFlagOffset, uint32_t(CCommonAPI::GetCheckServerTime()), layout.bigEndian);
        uint32_t rewrite = flagFits ? kExpTimeZoneFlagOffset + 4 : zr_exp::kExpRecordCountOffset + 4;
        if (zr_exp::ExpHasHeadDigest(version) && size >= kExpHeadReadSize) {
            StoreHeadDigest(head);
            rewrite = kExpHeadReadSize;
        }
        if (!m_file->Seek(0, CEXTFile::SEEK_FROM_START) || !m_file->Write(head, rewrite)) return FailWrite();
    }
    // A file that does not reach the disc whole is no export.
    if (!m_file->Close()) return FailWrite();
    m_recordCount = 0;
    return EXPORT_RESULT_OK;
}

int CEXTSave::RewriteHead(const uint8_t* data, uint32_t length) {
    CEXTFile file;
    std::error_code ec;
    if (m_currentPath.empty() || !std::filesystem::is_regular_file(Utf8(m_currentPath), ec) ||
        !file.Open(Utf8(m_currentPath), CEXTFile::MODE_READ_WRITE))
        return EXPORT_RESULT_OK;
    // A head that cannot be written whole leaves a file no reader can trust:
    // it goes, and the export fails.
    bool ok = true;
    if (data && length) ok = file.Seek(0, CEXTFile::SEEK_FROM_START) && file.Write(data, length);
    // A head sent in part leaves the digest to be made again over what the
    // file now holds; a whole head brings its own.
    if (ok && length < kExpHeadReadSize) {
        uint8_t head[kExpHeadReadSize] = {};
        if (file.Seek(0, CEXTFile::SEEK_FROM_START) && file.ReadSome(head, sizeof head) == sizeof head) {
            const HeadLayout layout = LayoutOf(head);
            const uint32_t version = layout.hasVersion ? win::Load32(head + kExpVersionOffset, layout.bigEndian) : 0;
            if (zr_exp::ExpHasHeadDigest(version)) {
                StoreHeadDigest(head);
                ok = file.Seek(kExpHeadDigestOffset, CEXTFile::SEEK_FROM_START) &&
                     file.Write(head + kExpHeadDigestOffset, zr_exp::kExpDigestSize);
            }
        }
    }
    if (!file.Close()) ok = false;
    if (!ok) return FailWrite();
    return EXPORT_RESULT_OK;
}

int CEXTSave::FinishExport(const _tagExportChunk& chunk) {
    if (m_file->IsOpen()) {
        const int closed = CloseFile();
        if (closed != EXPORT_RESULT_OK) return closed;
    }
    ResetBuffer();
    if (chunk.dwFormat != EXPORT_FORMAT_AVI_ZR && chunk.dwFormat != EXPORT_FORMAT_AVI) {
        m_bFileFinished = true;
        return EXPORT_RESULT_FINISHED;
    }
    const std::string exp = Utf8(m_currentPath);
    std::string avi = AviNameOf(exp);
    std::error_code ec;
    if (std::filesystem::exists(avi, ec)) {
        const auto next = NextAviName(exp, avi);
        if (!next) return FailWrite();  // nothing is written over; the export file goes
        avi = *next;
    }
    const int converted = ConvertToAVI(m_currentPath, Utf16(avi), CCommonAPI::GetCheckServerTime(),
                                       chunk.dwFormat == EXPORT_FORMAT_AVI ? 1 : 0);
    // The export file goes in either case; a failed conversion (which has
    // removed its own AVI files) is reported, not passed off as finished.
    DeleteCurrentFile();
    m_bFileFinished = true;  // the export file is gone; the AVI is not the writer's to delete
    return converted ? EXPORT_RESULT_FINISHED : EXPORT_RESULT_WRITE_FAILED;
}

int CEXTSave::EnforceCloseFile(int finish) {
    _tagExportChunk chunk = m_lastChunk;
    chunk.dwChunkType = EXPORT_CHUNK_FILE_CLOSE;
    chunk.dwLength = 0;
    int r = SaveData(chunk, nullptr, 0);
    if (r == EXPORT_RESULT_OK && finish) {
        chunk.dwChunkType = EXPORT_CHUNK_FINISHED;
        r = SaveData(chunk, nullptr, 0);
    }
    return r;
}

int64_t CEXTSave::GetFolderSize(const std::u16string& folder) {
    std::string path = Utf8(folder);
    if (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    int64_t total = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code fe;
        if (it->is_regular_file(fe)) {
            const auto n = it->file_size(fe);
            if (!fe) total += int64_t(n);
        }
    }
    return total;
}

}  // namespace carvell
