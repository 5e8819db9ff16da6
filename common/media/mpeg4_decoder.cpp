/*
 * Decodes MPEG-4 part 2 video, either as ordinary frames through Decode or as quad-CIF containers
 * through DecodePrefixed. Both paths share one library decoder, and m_volMode records which kind
 * of header it was last set up for, so switching paths re-creates it. The quad path decodes
 * sub-pictures into the caller's scratch, using linked decoders for the second and later ones,
 * then joins and converts them. The ordinary path follows stream size and resync state, then
 * filters and converts the picture. Public calls take the lock, and the Locked methods expect it
 * to be held.
 */
#include "common/media/mpeg4_decoder.h"

#include "common/media/frame_pool.h"
#include "common/media/mpeg4_parser.h"
#include "platform/media/pixel_filters.h"

namespace media {

CMpeg4Decoder::CMpeg4Decoder(const tagVideoLibrary& library)
    : m_lock(std::make_unique<CDecoderLock>()), m_decoder(library, false) {
    m_sub[1] = this;
}

CMpeg4Decoder::~CMpeg4Decoder() { Close(); }

win::BOOL CMpeg4Decoder::Open() {
    std::lock_guard<std::mutex> guard(m_lock->section);
    if (!m_decoder.Create()) return DecodeResult(DECODE_CREATE_FAILED);
    m_sub[1] = this;
    const auto mm = m_decoder.library().mmSupport;
    if (mm && (mm() & 1u) == 0) return DecodeResult(DECODE_UNSUPPORTED);
    return DecodeResult(DECODE_OK);
}

void CMpeg4Decoder::Close() {
    std::lock_guard<std::mutex> guard(m_lock->section);
    m_decoder.Destroy();
    m_volMode = -1;
}

void CMpeg4Decoder::SetOption(int format) {
    std::lock_guard<std::mutex> guard(m_lock->section);
    m_format = format == 2 ? PictureFormat::I420 : format == 0 ? PictureFormat::YUY2 : PictureFormat::RGB24;
}

// Each sub-decoder filters its own sub-picture by its own m_deblock, so the flag is handed on to
// the linked ones. It is atomic, which lets it be set there without taking their locks.
void CMpeg4Decoder::SetDeblocking(win::BOOL flag) {
    m_deblock = flag != FALSE;
    std::lock_guard<std::mutex> guard(m_lock->section);
    for (int i = 2; i <= kQuadMaxSubPictures; ++i)
        if (m_sub[i] && m_sub[i] != this) m_sub[i]->m_deblock = flag != FALSE;
}

void CMpeg4Decoder::LinkSubDecoders(CMpeg4Decoder* a, CMpeg4Decoder* b, CMpeg4Decoder* c) {
    {
        std::lock_guard<std::mutex> guard(m_lock->section);
        // A link to this decoder is dropped: DecodePrefixedLocked locks each linked decoder while
        // holding its own lock, and the mutex is not recursive.
        m_sub[2] = a == this ? nullptr : a;
        m_sub[3] = b == this ? nullptr : b;
        m_sub[4] = c == this ? nullptr : c;
    }
    // Called after the block above has released the lock, because SetDeblocking takes the same
    // one. It brings newly linked decoders to the current setting.
    SetDeblocking(m_deblock ? TRUE : FALSE);
}

void CMpeg4Decoder::ResetSync(win::BOOL clearSize) {
    std::lock_guard<std::mutex> guard(m_lock->section);
    m_resync = true;
    if (clearSize) m_width = m_height = 0;
}

win::BOOL CMpeg4Decoder::HasVop(const uint8_t* data, int32_t size) { return FindVopStart(data, size) >= 0; }

win::BOOL CMpeg4Decoder::IsIntraVop(const uint8_t* data, int32_t size) {
    const int32_t vop = FindVopStart(data, size);
    // The two bits after the start code are the VOP coding type, 0 for intra: a byte of 0x10 is
    // intra, 0x50 is predicted.
    return vop >= 0 && vop + 4 < size && (data[vop + 4] >> 6) == 0;
}

// Reads byte 2 without a size, so the caller must supply at least three bytes. Values 0 to 3 are
// returned as they are, and null or anything else gives -1.
int CMpeg4Decoder::GetPrefixFrameType(const uint8_t* container) {
    return container && container[2] < 4 ? container[2] : -1;
}

int32_t CMpeg4Decoder::GetWidth() const {
    std::lock_guard<std::mutex> guard(m_lock->section);
    return m_quadState != 0 ? 704 : 352;
}

int32_t CMpeg4Decoder::GetHeight() const {
    std::lock_guard<std::mutex> guard(m_lock->section);
    const int32_t h = QuadSubHeight(m_sizeMode);
    return m_quadState == 2 ? 2 * h : h;
}

// A new decoder has seen no header yet, so m_volMode returns to -1 and the quad path feeds the
// built-in header again.
bool CMpeg4Decoder::Recreate() {
    if (!m_decoder.Recreate()) return false;
    m_volMode = -1;
    return true;
}

// Filters the I420 picture in place with the quantizer table of the library handle, so it has to
// follow the decode of that same picture. Without a table the picture stays unfiltered. For
// 352x288 the table is passed as 22 by 18.
void CMpeg4Decoder::Deblock(uint8_t* picture, int32_t width, int32_t height) {
    const auto quants = m_decoder.library().getQuants;
    if (!m_deblock || !quants) return;
    if (const uint8_t* table = quants(m_decoder.handle()))
        DeblockI420(picture, width, height, table, width / 16, (height + 15) / 16);
}

win::BOOL CMpeg4Decoder::DecodePrefixed(uint8_t* out, uint32_t outCapacity, const uint8_t* container, int32_t size,
                                        uint8_t* scratch, uint32_t scratchSize, win::BOOL whole) {
    std::lock_guard<std::mutex> guard(m_lock->section);
    return DecodeResult(DecodePrefixedLocked(out, outCapacity, container, size, scratch, scratchSize, whole != FALSE));
}

int32_t CMpeg4Decoder::DecodePrefixedLocked(uint8_t* out, uint32_t outCapacity, const uint8_t* container, int32_t size,
                                            uint8_t* scratch, uint32_t scratchSize, bool whole) {
    tagQuadHead head;
    if (!ReadQuadHead(container, size, &head)) return DECODE_MALFORMED;
    int count = whole ? 1 << head.log2Count : 1;
    if (count > kQuadMaxSubPictures) count = kQuadMaxSubPictures;
    const uint32_t subBytes = uint32_t(QuadSubBytes(head.sizeMode));
    // Scratch is used as count slots for the sub-pictures followed by four for the joined picture.
    // Four sub-pictures therefore need eight slots, which is what kQuadScratchSize covers at
    // 352x288.
    if (!scratch || scratchSize < uint32_t(count + 4) * subBytes) return DECODE_MALFORMED;

    int32_t offset = 4;
    int decoded = 0;
    const uint8_t* subs[kQuadMaxSubPictures] = {};
    for (int i = 0; i < count; ++i) {
        tagQuadSubPicture sub;
        if (!ReadQuadSubPicture(container, size, &offset, &sub)) return DECODE_MALFORMED;
        // Only the first typedCount sub-pictures have the head's picture type; the rest count as
        // type 0, which skips the reference check in DecodeSubPictureLocked.
        const int type = i < head.typedCount ? head.pictureType : 0;
        uint8_t* dst = scratch + size_t(i) * subBytes;
        int32_t code;
        if (i == 0) {
            code = DecodeSubPictureLocked(head.sizeMode, type, sub, dst);
        } else if (CMpeg4Decoder* decoder = m_sub[i + 1]) {
            // The order is this decoder's lock first, then the linked one's, so links between
            // decoders must not form a cycle.
            std::lock_guard<std::mutex> guard(decoder->m_lock->section);
            code = decoder->DecodeSubPictureLocked(head.sizeMode, type, sub, dst);
        } else {
            code = DECODE_NOT_NOW;  // no decoder for it: shown without it
        }
        if (code != DECODE_OK) {
            // The first sub-picture is essential, and a real decode error in any other one also
            // fails the frame. A later one that is merely not ready ends the loop, and those
            // decoded so far are shown.
            if (i == 0 || code != DECODE_NOT_NOW) return code;
            break;
        }
        subs[decoded++] = dst;
    }
    // Layouts exist for one, two and four sub-pictures, so a third on its own is left out. With
    // 288 lines the results are 352x288, 704x288 and 704x576.
    if (decoded == 3) decoded = 2;

    const int32_t h = QuadSubHeight(head.sizeMode);
    const int state = decoded >= 4 ? 2 : decoded == 2 ? 1 : 0;
    const int32_t width = state ? 704 : 352;
    const int32_t height = state == 2 ? 2 * h : h;
    const uint8_t* picture = subs[0];
    if (decoded > 1) {
        uint8_t* joined = scratch + size_t(count) * subBytes;
        AssembleQuadPicture(subs, decoded, h, joined);
        picture = joined;
    }
    if (!WriteI420Picture(picture, width, height, m_format, out, outCapacity)) return DECODE_MALFORMED;
    // Updated only after the picture is written, so a failed frame leaves GetWidth and GetHeight
    // describing the last good one.
    m_quadState = state;
    m_sizeMode = head.sizeMode;
    return DECODE_OK;
}

int32_t CMpeg4Decoder::DecodeSubPictureLocked(int sizeMode, int pictureType, const tagQuadSubPicture& sub,
                                              uint8_t* dst) {
    // The upper half of the tag names the picture this one builds on, the lower half its own id.
    // After a type 0 picture with tag 0x00000005, m_lastSubId is 5, so a type 1 picture with tag
    // 0x00050006 is accepted and makes it 6. The -1 set with a new decoder matches no 16-bit id.
    if (pictureType != 0 && int32_t(sub.tag >> 16) != m_lastSubId) return DECODE_NOT_NOW;
    // The built-in header depends only on the sub-picture height, so size
    // modes 1 and 2 share one; 2 stays the mark of an ordinary stream.
    const int volMode = QuadSubHeight(sizeMode) == 240 ? 0 : 1;
    if (m_volMode != volMode || !m_decoder.handle()) {
        if (!Recreate()) return DECODE_CREATE_FAILED;
        uint8_t vol[19];
        QuadVolHeader(sizeMode, vol);
        tagDecodedPicture ignored{};
        // The header must go in before any sub-picture data. Its result is ignored because a
        // header alone yields no picture.
        m_decoder.library().decode(m_decoder.handle(), &ignored, vol, int32_t(sizeof vol));
        m_volMode = volMode;
        m_lastSubId = -1;
    }
    tagDecodedPicture picture{};
    if (m_decoder.library().decode(m_decoder.handle(), &picture, sub.data, sub.size) <= 0) return DECODE_NOTHING;
    const int32_t h = QuadSubHeight(sizeMode);
    // The scratch slots and the joining step are laid out for exactly this size, so any other is
    // refused before it is copied.
    if (picture.width != kQuadSubWidth || picture.height != h) return DECODE_MALFORMED;
    if (!WritePicture(picture, PictureFormat::I420, dst, uint32_t(QuadSubBytes(sizeMode)))) return DECODE_MALFORMED;
    m_picture = picture;
    // Types above 1 leave the id alone, so the next picture still refers to the one before them.
    if (pictureType <= 1) m_lastSubId = int32_t(sub.tag & 0xFFFF);
    Deblock(dst, kQuadSubWidth, h);
    return DECODE_OK;
}

win::BOOL CMpeg4Decoder::Decode(uint8_t* out, uint32_t outCapacity, int32_t* width, int32_t* height,
                                const uint8_t* data, int32_t size, int32_t expectedWidth, int32_t expectedHeight) {
    int32_t w = 0, h = 0;
    int32_t code;
    {
        std::lock_guard<std::mutex> guard(m_lock->section);
        code = DecodeLocked(out, outCapacity, &w, &h, data, size, expectedWidth, expectedHeight);
    }
    if (code != DECODE_OK) w = h = 0;
    if (width) *width = w;
    if (height) *height = h;
    return DecodeResult(code);
}

int32_t CMpeg4Decoder::DecodeLocked(uint8_t* out, uint32_t outCapacity, int32_t* width, int32_t* height,
                                    const uint8_t* data, int32_t size, int32_t expectedWidth, int32_t expectedHeight) {
    if (m_volMode != 2) {
        // Leaving quad-CIF decoding: the built-in header no longer applies.
        if (m_volMode >= 0 && !Recreate()) return DECODE_CREATE_FAILED;
        m_volMode = 2;
    }
    if (!data || size <= 0 || FindVopStart(data, size) < 0) return DECODE_NOT_NOW;
    const int32_t vol = FindVolStart(data, size);
    if (vol >= 0) {
        int32_t w = 0, h = 0;
        if (!ParseMpeg4Vol(data + vol, size - vol, &w, &h) || I420PictureSize(w, h) == 0) return DECODE_MALFORMED;
        // m_width and m_height hold the size of the last decoded picture, or 0 after ResetSync
        // cleared them, in which case any valid VOL header re-creates the decoder.
        if (w != m_width || h != m_height) {
            m_resync = true;
            if (!Recreate()) return DECODE_CREATE_FAILED;
            m_volMode = 2;
            if (m_decoder.library().workaround) m_decoder.library().workaround(m_decoder.handle(), 1);
        }
    } else {
        if (m_width == 0 && m_height == 0) return DECODE_NOT_NOW;
        // An expected size of 0 clears the stored one so that the comparison passes; a decoded
        // picture sets it again. If both are 0 and the decode fails, frames without a VOL header
        // are refused until one arrives with it.
        if (expectedWidth == 0) m_width = 0;
        if (expectedHeight == 0) m_height = 0;
        if (m_width != expectedWidth || m_height != expectedHeight) return DECODE_NOT_NOW;
        // Predicted frames are useless after a failure or reset, so without a VOL header only an
        // intra VOP restarts decoding.
        if (m_resync && !IsIntraVop(data, size)) return DECODE_NOT_NOW;
    }
    if (!m_decoder.handle()) {
        if (!m_decoder.Create()) return DECODE_CREATE_FAILED;
        if (m_decoder.library().workaround) m_decoder.library().workaround(m_decoder.handle(), 1);
    }

    tagDecodedPicture picture{};
    const int r = m_decoder.library().decode(m_decoder.handle(), &picture, data, size);
    if (r <= 0) {
        m_resync = true;
        return r == 0 ? DECODE_MALFORMED : DECODE_NOTHING;
    }
    m_resync = false;
    m_width = picture.width;
    m_height = picture.height;
    m_picture = picture;
    const uint32_t i420Bytes = PictureBytes(PictureFormat::I420, picture.width, picture.height);
    if (i420Bytes == 0) return DECODE_MALFORMED;
    if (m_format == PictureFormat::I420) {
        if (!WritePicture(picture, PictureFormat::I420, out, outCapacity)) return DECODE_MALFORMED;
        Deblock(out, picture.width, picture.height);
    } else {
        // Checked before the copy and the filters, so a buffer that is too small costs no further
        // work.
        if (PictureBytes(m_format, picture.width, picture.height) > outCapacity || !out) return DECODE_MALFORMED;
        // Deblocking and deinterlacing work on I420 planes, so packed output goes through this
        // copy and is converted last. As a member, the vector keeps its storage between frames.
        m_convert.resize(i420Bytes);
        WritePicture(picture, PictureFormat::I420, m_convert.data(), i420Bytes);
        Deblock(m_convert.data(), picture.width, picture.height);
        if (picture.height == 480 || picture.height == 576)
            media::MedianDeinterlace(m_convert.data(), picture.width, picture.width, picture.height);
        if (!WriteI420Picture(m_convert.data(), picture.width, picture.height, m_format, out, outCapacity))
            return DECODE_MALFORMED;
    }
    *width = picture.width;
    *height = picture.height;
    return DECODE_OK;
}

}  // namespace media
