#pragma once
// The disc writer: writes a folder (or one file) to an optical disc, or to a
// stdio: pseudo drive (an image file standing for a disc), adding a session
// when the disc already holds one; answers which drive serves a destination,
// what medium it holds and how much room is left. Progress goes to a
// callback; a write can be cancelled from another thread.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/zr_export.h"

namespace sorrel {

// (current action, per cent 0..99)
using UpdateStatusProc = void (*)(int32_t action, int32_t percent);

// The options of one write.
struct _PROGRAM_OPTIONS {
    uint32_t closeDisc;     // no further sessions after this one
    uint32_t multisession;  // add to the disc's last session when it has one
    uint32_t iso9660;
    uint32_t joliet;
    uint32_t udf;
    uint32_t directory;  // nonzero: path is a folder whose contents are written
    const char16_t* path;
    const char16_t* volumeName;  // or null
    uint32_t eject;
    uint32_t recorderIndex;
};

// Result codes of the operations (0 success).
enum : unsigned long {
    IMC_OK = 0,
    IMC_NO_FORMAT = 1,  // writer or image objects cannot be made
    IMC_NO_COUNT = 2,
    IMC_RECORDER_OPEN = 3,  // some drive failed to open while searching
    IMC_SET_RECORDER = 4,
    IMC_OPEN_RECORDER = 5,
    IMC_MEDIA_TYPES = 6,
    IMC_CLIENT_NAME = 7,
    IMC_CLOSE_MEDIA = 8,
    IMC_PREVIOUS_SESSION = 9,
    IMC_ROOT = 10,
    IMC_BLANK_STATE = 11,
    IMC_MULTISESSION = 12,
    IMC_IMPORT = 13,
    IMC_ADD_TREE = 15,
    IMC_FILE_SYSTEMS = 16,
    IMC_COUNTS = 17,
    IMC_RESULT_IMAGE = 18,
    IMC_SINK = 19,
    IMC_STREAM = 20,
    IMC_CONNECT = 21,
    IMC_WRITE_FAILED = 23,
    IMC_CANCELLED = 25,
    IMC_NO_DRIVE = 26,  // no drive has the given address
};

// The per cent a write at `lastWritten` has reached, when it is below 100;
// false when no progress is to be reported.
ZR_EXPORT bool WriteProgressPercent(int32_t startLba, int32_t sectors, int32_t lastWritten, int32_t* percent);

class ZR_EXPORT CIMControl {
public:
    CIMControl();
    virtual ~CIMControl();
    CIMControl(const CIMControl& other);
    CIMControl& operator=(const CIMControl& other);

    // The index of the drive whose address is `drive`. When no drive has it
    // the result is still 0 and the index is left as it was: callers start
    // it at -1 to tell.
    unsigned long GetWriterIndex(const char16_t* drive, int* index);
    unsigned long IsAvaiableWriterIndex(int index, int* available);
    // The medium's profile number (MMC profile; 0xFFFF for an image file),
    // stored when it can be read. A drive that does not open gives 0 and
    // leaves the type; IMC_SET_RECORDER when the drive cannot write.
    unsigned long GetMediaType(int index, int* type);
    // Free 2048-byte sectors x 2; left as it was when the medium cannot be
    // measured. The result is always 0.
    unsigned long GetMediaFreeSpace(int index, unsigned long* freeSpace);
    unsigned long WriteDirToMedia(int index, const char16_t* folder);
    // A write of one file; always 0 (the write's own result is dropped).
    unsigned long WriteFileToMedia(int index, const char16_t* file);
    unsigned long SetUpdateStatus(UpdateStatusProc proc);
    unsigned long CancelWrite();

    // The cancel flag of the object that is writing (0 when none writes).
    static int GetCancelStatus();
    static void SetCancelStatus(int status);

    // The drives in index order: the pseudo and device addresses of the
    // installation setting [Disc] Drives, then the optical drives found.
    static std::vector<std::string> DriveAddresses();

protected:
    unsigned long DataWriter(_PROGRAM_OPTIONS options);

private:
    UpdateStatusProc m_update = nullptr;
    std::atomic<int> m_cancel{0};
    static std::atomic<CIMControl*> m_pIMcontroler;
};

}  // namespace sorrel
