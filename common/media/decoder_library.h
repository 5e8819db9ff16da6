#pragma once
// The entry points of an outside video decoder library, and the part every
// wrapper shares: one library decoder made and deleted through them.
#include <cstdint>
#include <mutex>

#include "imports/avdecode/decoded_picture.h"
#include "platform/win/win_types.h"

namespace media {

// Detail codes the wrappers leave as the thread's last error.
enum E_DECODE_RESULT : int32_t {
    DECODE_OK = 0,
    DECODE_NOTHING = -1,       // the library decoded nothing, or no usable start code
    DECODE_MALFORMED = -2,     // data too short or malformed, or a picture that does not fit
    DECODE_NOT_NOW = -3,       // waiting for a key picture, broken reference
    DECODE_UNSUPPORTED = -4,   // processor unsupported
    DECODE_CREATE_FAILED = 8,  // a library decoder could not be made
};

struct tagVideoLibrary {
    void* (*create)();
    void (*destroy)(void* handle);
    int (*decode)(void* handle, tagDecodedPicture* picture, const uint8_t* data, int32_t size);
    void (*setStuffing)(void* handle, int plain);  // may be null
    const uint8_t* (*getQuants)(void* handle);     // may be null
    void (*workaround)(void* handle, int on);      // may be null
    uint32_t (*mmSupport)();                       // may be null
};

const tagVideoLibrary& ElvaneLibrary();
const tagVideoLibrary& Tk9855Library();
const tagVideoLibrary& FyrrelLibrary();

// Creating and deleting H.264 and Motion-JPEG library decoders is serialised
// process-wide.
std::mutex& DecoderCreationLock();

// Sets the thread's last error to `code` and answers TRUE for DECODE_OK.
win::BOOL DecodeResult(int32_t code);

// One library decoder handle. Callers serialise the calls.
class CLibraryDecoder {
public:
    // processLock: made and deleted under the process-wide lock (H.264,
    // Motion JPEG) or under the owner's lock only (MPEG-4).
    CLibraryDecoder(const tagVideoLibrary& library, bool processLock) : m_lib(library), m_bProcessLock(processLock) {}
    ~CLibraryDecoder() { Destroy(); }
    CLibraryDecoder(const CLibraryDecoder&) = delete;
    CLibraryDecoder& operator=(const CLibraryDecoder&) = delete;

    // Makes the library decoder when there is none; false when that fails.
    bool Create();
    void Destroy();
    bool Recreate() {
        Destroy();
        return Create();
    }
    void* handle() const { return m_handle; }
    const tagVideoLibrary& library() const { return m_lib; }

private:
    const tagVideoLibrary& m_lib;
    bool m_bProcessLock;
    void* m_handle = nullptr;
};

}  // namespace media
