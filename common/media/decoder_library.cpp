#include "common/media/decoder_library.h"

#include <dlfcn.h>

#include "imports/elvane/elvane.h"
#include "imports/fyrrel/fyrrel.h"
#include "imports/tk9855_mpeg4/tk9855_mpeg4.h"
#include "platform/win/last_error.h"

namespace media {

const tagVideoLibrary& ElvaneLibrary() {
    // The stuffing entry is optional: it is looked up among the libraries
    // already loaded, never loaded by name.
    static const tagVideoLibrary library{
        &Elvane_create_decoder,
        &Elvane_delete_decoder,
        &Elvane_decode_frame,
        reinterpret_cast<void (*)(void*, int)>(dlsym(RTLD_DEFAULT, "Elvane_set_stuffing")),
        nullptr,
        nullptr,
        &Elvane_mm_support};
    return library;
}

const tagVideoLibrary& Tk9855Library() {
    static const tagVideoLibrary library{
        &ffmpeg4_create_decoder, &ffmpeg4_delete_decoder, &ffmpeg4_decode_frame, nullptr,
        &ffmpeg4_get_quants,     &ffmpeg4_workaround,     &ffmpeg4_mm_support};
    return library;
}

const tagVideoLibrary& FyrrelLibrary() {
    static const tagVideoLibrary library{
        &Fyrrel_create_decoder, &Fyrrel_delete_decoder, &Fyrrel_decode_frame, nullptr, nullptr, nullptr, nullptr};
    return library;
}

std::mutex& DecoderCreationLock() {
    static std::mutex lock;
    return lock;
}

win::BOOL DecodeResult(int32_t code) {
    win::SetLastError(win::DWORD(code));
    return code == DECODE_OK ? TRUE : FALSE;
}

bool CLibraryDecoder::Create() {
    if (m_handle) return true;
    if (m_bProcessLock) {
        std::lock_guard<std::mutex> guard(DecoderCreationLock());
        m_handle = m_lib.create();
    } else {
        m_handle = m_lib.create();
    }
    return m_handle != nullptr;
}

void CLibraryDecoder::Destroy() {
    if (!m_handle) return;
    if (m_bProcessLock) {
        std::lock_guard<std::mutex> guard(DecoderCreationLock());
        m_lib.destroy(m_handle);
    } else {
        m_lib.destroy(m_handle);
    }
    m_handle = nullptr;
}

}  // namespace media
