// The video decoder element of a filter row: a GstVideoDecoder that hands
// each input frame to the filter's Transform and delivers, drops or keeps
// back the output as the result says.
#include <gst/video/gstvideodecoder.h>
#include <gst/video/gstvideopool.h>
#include <gst/video/video.h>

#include <algorithm>
#include <memory>

#include "platform/media/gst_bridge/element_common.h"
#include "platform/media/gst_bridge/media_samples.h"

namespace dshow {
namespace {

struct VideoElementState {
    // Made in Open and destroyed in Close, so it is null outside that span, and the callbacks that
    // may find it so check for it.
    std::unique_ptr<CTransformFilter> filter;
    // The type the filter accepted or, while sizePending is set, the type from the caps with width
    // and height still 0.
    CMediaType inputType;
    CMediaType outputType;
    // An owned reference, replaced by SetFormat and released by Close or Finalize. NegotiateOutput
    // hands it on as the model for the output state.
    GstVideoCodecState* inputState = nullptr;
    // Describes one delivered frame; HandleFrame cuts the larger pool buffers down to its size.
    GstVideoInfo outputInfo{};
    // Set once the filter has taken an output type. HandleFrame decodes nothing without it.
    bool haveOutput = false;
    // The caps named no picture size: the filter reads it from the samples,
    // and the output is negotiated once it has.
    bool sizePending = false;
};

// The parent has to stay the first member, because GObject code and StateOf cast between the two
// pointers. GObject allocates this memory without running C++ constructors, so the members that
// need them live behind a pointer.
struct ZrVideoElement {
    GstVideoDecoder parent;
    VideoElementState* state;
};

struct ZrVideoElementClass {
    GstVideoDecoderClass parent;
};

// Written by ClassInit for each row's class; VideoFilterElementType passes the same parent type
// each time, so the value does not change. Finalize chains up through it.
GstElementClass* g_parentClass = nullptr;

GstStaticPadTemplate g_srcTemplate =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS,
                            GST_STATIC_CAPS("video/x-raw, format = (string) { YUY2, I420, BGR }, "
                                            "width = (int) [ 1, 2147483647 ], height = (int) [ 1, 2147483647 ], "
                                            "framerate = (fraction) [ 0/1, 2147483647/1 ]"));

VideoElementState* StateOf(GstVideoDecoder* decoder) { return reinterpret_cast<ZrVideoElement*>(decoder)->state; }

// The bridge's allocator: a video buffer pool of at least the size the
// filter asks for (and at least one frame of the output caps).
class CPoolAllocator final : public IMemAllocator {
public:
    // Borrows the caps without taking a reference, so the object must not outlive the allocation
    // query they come from.
    CPoolAllocator(GstCaps* caps, const GstVideoInfo& info, bool videoMeta)
        : m_caps(caps), m_info(info), m_videoMeta(videoMeta) {}
    ~CPoolAllocator() {
        if (m_pool) gst_object_unref(m_pool);
    }
    CPoolAllocator(const CPoolAllocator&) = delete;
    CPoolAllocator& operator=(const CPoolAllocator&) = delete;

    // Builds and configures a new pool, then reports what the pool really gives. The pool kept
    // from an earlier call is replaced only after the new one has taken its configuration, so a
    // failed call leaves it in place.
    HRESULT SetProperties(const ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override {
        if (!request || !actual || request->cbBuffer < 0 || request->cBuffers < 0) return E_POINTER;
        // For a 16 x 16 YUY2 frame of 512 bytes and a request of 3072, the buffers get 3072 bytes;
        // with a request of 100 they get 512.
        const guint size = guint(std::max<gsize>(gsize(request->cbBuffer), GST_VIDEO_INFO_SIZE(&m_info)));
        const guint count = guint(std::max(1, request->cBuffers));
        GstBufferPool* pool = gst_video_buffer_pool_new();
        GstStructure* config = gst_buffer_pool_get_config(pool);
        // The final 0 sets no upper limit, so the pool can grow when downstream holds on to
        // buffers.
        gst_buffer_pool_config_set_params(config, m_caps, size, count, 0);
        if (m_videoMeta) gst_buffer_pool_config_add_option(config, GST_BUFFER_POOL_OPTION_VIDEO_META);
        // The pool takes over the config structure even when it refuses it, so only the pool is
        // released on failure.
        if (!gst_buffer_pool_set_config(pool, config)) {
            gst_object_unref(pool);
            return E_FAIL;
        }
        guint given = 0, min = 0, max = 0;
        // Read back because the pool may have changed the size while taking the configuration.
        // This is a copy, which has to be freed.
        config = gst_buffer_pool_get_config(pool);
        gst_buffer_pool_config_get_params(config, nullptr, &given, &min, &max);
        gst_structure_free(config);
        if (m_pool) gst_object_unref(m_pool);
        m_pool = pool;
        m_size = given;
        m_count = min;
        *actual = ALLOCATOR_PROPERTIES{int32_t(std::max(1u, min)), int32_t(given), 1, 0};
        return S_OK;
    }

    // Borrowed: the destructor drops this object's reference, and the allocation query holds its
    // own.
    GstBufferPool* Pool() const { return m_pool; }
    guint Size() const { return m_size; }
    guint Count() const { return m_count; }

private:
    GstCaps* m_caps;
    GstVideoInfo m_info;
    bool m_videoMeta;
    GstBufferPool* m_pool = nullptr;
    guint m_size = 0;
    guint m_count = 0;
};

// Whether GStreamer's layout of the caps is the one a filter writes: rows
// at the bitmap stride and, for I420, chroma rows at half of it right behind
// the luma plane. Odd I420 widths differ; such types are not offered.
bool LayoutMatches(const CMediaType& type, const GstVideoInfo& info) {
    // The other subtypes are packed into one plane, so there are no chroma planes to compare.
    if (type.subtype != kSubtypeIYUV) return true;
    const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
    const int rows = GST_VIDEO_INFO_HEIGHT(&info);
    // For 16 x 16, the luma stride 16 calls for a chroma stride of 8 and planes at 256 and 256 + 8
    // * 8 = 320, which is GStreamer's layout. At width 20 GStreamer rounds the chroma stride up to
    // 12 where half the luma stride is 10, so I420 is passed over.
    return GST_VIDEO_INFO_PLANE_STRIDE(&info, 1) == stride / 2 &&
           GST_VIDEO_INFO_PLANE_OFFSET(&info, 1) == gsize(stride) * rows &&
           GST_VIDEO_INFO_PLANE_OFFSET(&info, 2) == gsize(stride) * rows + gsize(stride / 2) * (rows / 2);
}

// Picks the first of the filter's output types that downstream takes.
gboolean NegotiateOutput(GstVideoDecoder* decoder, VideoElementState* s) {
    CTransformFilter* filter = s->filter.get();
    GstCaps* peer = gst_pad_peer_query_caps(GST_VIDEO_DECODER_SRC_PAD(decoder), nullptr);
    bool chosen = false;
    GstVideoInfo info;
    CMediaType out;
    for (int position = 0; !chosen; ++position) {
        const HRESULT hr = filter->GetMediaType(position, &out);
        // Compared with S_OK and not with FAILED, since VFW_S_NO_MORE_ITEMS is itself a success
        // code and would keep the loop running.
        if (hr != S_OK) break;
        // The input's frame rate replaces whatever the filter left in the type, before the caps
        // are made from it.
        out.rateNum = s->inputType.rateNum;
        out.rateDen = s->inputType.rateDen;
        GstCaps* caps = CapsFromMediaType(out);
        // A type without a GStreamer form is skipped, and the search goes on with the next
        // position.
        if (!caps) continue;
        // The order matters: gst_video_info_from_caps fills the info that LayoutMatches reads. The
        // loop stops at the first match, so out and info still describe the chosen type
        // afterwards.
        chosen = gst_video_info_from_caps(&info, caps) && LayoutMatches(out, info) &&
                 (!peer || gst_caps_can_intersect(caps, peer)) && filter->CheckTransform(&s->inputType, &out) == S_OK;
        gst_caps_unref(caps);
    }
    if (peer) gst_caps_unref(peer);
    if (!chosen || filter->SetMediaType(PINDIR_OUTPUT, &out) != S_OK) {
        GST_ELEMENT_ERROR(decoder, CORE, NEGOTIATION, ("no output format the decoder and downstream share"), (nullptr));
        return FALSE;
    }
    s->outputType = out;
    s->outputInfo = info;
    s->haveOutput = true;
    GstVideoCodecState* output =
        gst_video_decoder_set_output_state(decoder, GST_VIDEO_INFO_FORMAT(&info), GST_VIDEO_INFO_WIDTH(&info),
                                           GST_VIDEO_INFO_HEIGHT(&info), s->inputState);
    // The output state starts with the pixel aspect of the input state, so the one from the chosen
    // type's caps has to be written over it before negotiating.
    GST_VIDEO_INFO_PAR_N(&output->info) = GST_VIDEO_INFO_PAR_N(&info);
    GST_VIDEO_INFO_PAR_D(&output->info) = GST_VIDEO_INFO_PAR_D(&info);
    gst_video_codec_state_unref(output);
    // Runs the allocation query and with it DecideAllocation, so the filter has to know its output
    // type by now.
    return gst_video_decoder_negotiate(decoder);
}

gboolean Open(GstVideoDecoder* decoder) {
    StateOf(decoder)->filter.reset(CreateRowFilter(GST_ELEMENT(decoder)));
    return StateOf(decoder)->filter != nullptr;
}

// Puts the state back to where Open expects it. Clearing the inputState pointer also keeps
// Finalize from releasing it a second time.
gboolean Close(GstVideoDecoder* decoder) {
    VideoElementState* s = StateOf(decoder);
    if (s->inputState) gst_video_codec_state_unref(s->inputState);
    s->inputState = nullptr;
    s->filter.reset();
    s->haveOutput = false;
    s->sizePending = false;
    return TRUE;
}

// Connects the filter's input with `type` and negotiates the output.
gboolean ConnectInput(GstVideoDecoder* decoder, VideoElementState* s, const CMediaType& type) {
    CTransformFilter* filter = s->filter.get();
    // Asked first, so that a refused type leaves the filter's connection and the stored input type
    // as they were.
    if (filter->CheckInputType(&type) != S_OK) return FALSE;
    // Has to precede NegotiateOutput, because a filter may build its output types from
    // InputMediaType().
    filter->SetInputConnection(&type);
    filter->SetMediaType(PINDIR_INPUT, &type);
    s->inputType = type;
    return NegotiateOutput(decoder, s);
}

gboolean SetFormat(GstVideoDecoder* decoder, GstVideoCodecState* state) {
    VideoElementState* s = StateOf(decoder);
    CTransformFilter* filter = s->filter.get();
    CMediaType type;
    if (!filter || !MediaTypeFromCaps(state->caps, &type)) return FALSE;
    if (s->inputState) gst_video_codec_state_unref(s->inputState);
    s->inputState = gst_video_codec_state_ref(state);
    const int header = BitmapHeaderOffset(type);
    // Pending only when both are 0; a type with just one of them missing goes straight to the
    // filter's own check.
    s->sizePending = FormatInt32(type, header + kBiWidth) == 0 && FormatInt32(type, header + kBiHeight) == 0;
    if (!s->sizePending) return ConnectInput(decoder, s, type);
    // No size in the caps: taken only by a filter that reads it from the stream.
    int32_t width = 0, height = 0;
    // The null sample asks only whether the filter can find a size at all; S_FALSE is a good
    // answer here.
    if (filter->StreamSizeFromSample(type, nullptr, 0, &width, &height) == E_NOTIMPL) return FALSE;
    s->inputType = type;
    // Output negotiated for earlier caps no longer holds; nothing is decoded until a frame has
    // given the new size.
    s->haveOutput = false;
    return TRUE;
}

// While the size is pending: S_OK once this frame's input gave it and the
// output is negotiated, S_FALSE when the frame does not tell, an error when
// the filter refuses the completed type.
HRESULT CompleteSizeFrom(GstVideoDecoder* decoder, VideoElementState* s, GstBuffer* input) {
    int32_t width = 0, height = 0;
    HRESULT hr;
    {
        // The sample lives only within these braces, so it is gone before HandleFrame wraps the
        // same buffer again for decoding.
        CBufferSample in(input, false, false, false);
        uint8_t* data = nullptr;
        if (!in.Mapped() || FAILED(in.GetPointer(&data))) return S_FALSE;
        hr = s->filter->StreamSizeFromSample(s->inputType, data, in.GetActualDataLength(), &width, &height);
    }
    // Errors from the filter count as not telling too: the frame is dropped and the next one is
    // tried.
    if (hr != S_OK) return S_FALSE;
    CMediaType type = s->inputType;
    const int header = BitmapHeaderOffset(type);
    SetFormatInt32(&type, header + kBiWidth, width);
    SetFormatInt32(&type, header + kBiHeight, height);
    // Three bytes per pixel: 32 x 16 gives 1536. The product is taken in 64 bits so that large
    // sizes do not overflow, and the mask keeps the stored value from going negative.
    SetFormatInt32(&type, header + kBiSizeImage, int32_t(int64_t(width) * height * 3 & 0x7FFFFFFF));
    if (!ConnectInput(decoder, s, type)) return VFW_E_TYPE_NOT_ACCEPTED;
    // Cleared only after success; until then further frames come back here and not to Transform.
    s->sizePending = false;
    return S_OK;
}

gboolean DecideAllocation(GstVideoDecoder* decoder, GstQuery* query) {
    VideoElementState* s = StateOf(decoder);
    GstCaps* caps = nullptr;
    gst_query_parse_allocation(query, &caps, nullptr);
    GstVideoInfo info;
    if (!s->filter || !caps || !gst_video_info_from_caps(&info, caps)) return FALSE;
    const bool videoMeta = gst_query_find_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr);
    CPoolAllocator allocator(caps, info, videoMeta);
    ALLOCATOR_PROPERTIES properties{};
    const HRESULT hr = s->filter->DecideBufferSize(&allocator, &properties);
    // A filter that reports success without a successful SetProperties call leaves no pool, which
    // fails as well.
    if (FAILED(hr) || !allocator.Pool()) {
        GST_ELEMENT_ERROR(decoder, CORE, NEGOTIATION, ("the output buffers do not fit (0x%08x)", unsigned(hr)),
                          (nullptr));
        return FALSE;
    }
    // The decoder base class takes the first pool in the query, so this one replaces downstream's
    // first proposal or is added when there is none.
    if (gst_query_get_n_allocation_pools(query) > 0)
        gst_query_set_nth_allocation_pool(query, 0, allocator.Pool(), allocator.Size(), allocator.Count(), 0);
    else gst_query_add_allocation_pool(query, allocator.Pool(), allocator.Size(), allocator.Count(), 0);
    return TRUE;
}

// Each path gives the frame back to the base class exactly once, by finishing, dropping or
// releasing it. The frame that supplies a pending size does not return early but goes on to be
// decoded.
GstFlowReturn HandleFrame(GstVideoDecoder* decoder, GstVideoCodecFrame* frame) {
    VideoElementState* s = StateOf(decoder);
    if (s->filter && s->sizePending) {
        const HRESULT sized = CompleteSizeFrom(decoder, s, frame->input_buffer);
        if (sized == S_FALSE) {
            gst_video_decoder_drop_frame(decoder, frame);
            return GST_FLOW_OK;
        }
        if (FAILED(sized)) {
            gst_video_decoder_drop_frame(decoder, frame);
            GST_ELEMENT_ERROR(decoder, STREAM, FORMAT, ("the stream's picture size is not one the decoder takes"),
                              (nullptr));
            return GST_FLOW_NOT_NEGOTIATED;
        }
    }
    if (!s->filter || !s->haveOutput) {
        gst_video_decoder_drop_frame(decoder, frame);
        return GST_FLOW_NOT_NEGOTIATED;
    }
    // Decode-only: before the segment start, or flagged so by upstream.
    const bool preroll = GST_VIDEO_CODEC_FRAME_IS_DECODE_ONLY(frame) ||
                         GST_BUFFER_FLAG_IS_SET(frame->input_buffer, GST_BUFFER_FLAG_DECODE_ONLY);
    const GstFlowReturn allocated = gst_video_decoder_allocate_output_frame(decoder, frame);
    if (allocated != GST_FLOW_OK) {
        gst_video_decoder_drop_frame(decoder, frame);
        return allocated;
    }
    // Stays a failure when either buffer cannot be mapped, so Transform is never called without
    // both.
    HRESULT hr = E_FAIL;
    bool sync = false;
    {
        CBufferSample in(frame->input_buffer, false, preroll, false);
        CBufferSample out(frame->output_buffer, true, false, TakeNewBufferMark(frame->output_buffer));
        if (in.Mapped() && out.Mapped()) hr = s->filter->Transform(&in, &out);
        // Read here because the sample ends with this block, before the buffer is resized and sent
        // on.
        sync = out.SyncPoint();
    }
    if (hr == S_OK) {
        // The pool's buffers may be larger than a frame: downstream sees one frame.
        gst_buffer_set_size(frame->output_buffer, gssize(GST_VIDEO_INFO_SIZE(&s->outputInfo)));
        if (sync) GST_BUFFER_FLAG_UNSET(frame->output_buffer, GST_BUFFER_FLAG_DELTA_UNIT);
        return gst_video_decoder_finish_frame(decoder, frame);
    }
    if (SUCCEEDED(hr)) {
        // A decode-only frame was not meant to be shown, so it is released quietly;
        // gst_video_decoder_drop_frame would report it as dropped in a QoS message.
        if (preroll) gst_video_decoder_release_frame(decoder, frame);
        else gst_video_decoder_drop_frame(decoder, frame);
        return GST_FLOW_OK;
    }
    gst_video_decoder_drop_frame(decoder, frame);
    GST_ELEMENT_ERROR(decoder, STREAM, DECODE, ("the decoder failed (0x%08x)", unsigned(hr)), (nullptr));
    return GST_FLOW_ERROR;
}

// Deleting the state also destroys a filter that is still there. The parent's finalize comes last,
// as it goes on to tear down the object itself.
void Finalize(GObject* object) {
    ZrVideoElement* self = reinterpret_cast<ZrVideoElement*>(object);
    if (self->state && self->state->inputState) gst_video_codec_state_unref(self->state->inputState);
    delete self->state;
    self->state = nullptr;
    G_OBJECT_CLASS(g_parentClass)->finalize(object);
}

void InstanceInit(GTypeInstance* instance, gpointer) {
    ZrVideoElement* self = reinterpret_cast<ZrVideoElement*>(instance);
    self->state = new VideoElementState;
    GstVideoDecoder* decoder = GST_VIDEO_DECODER(instance);
    // Each input buffer is one whole frame, so the base class does no parsing of its own.
    gst_video_decoder_set_packetized(decoder, TRUE);
    // Makes the base class insist on caps before data, so SetFormat runs before the first
    // HandleFrame.
    gst_video_decoder_set_needs_format(decoder, TRUE);
}

void ClassInit(gpointer klass, gpointer) {
    g_parentClass = GST_ELEMENT_CLASS(g_type_class_peek_parent(klass));
    // The row is what sets one element class apart from the next, so it has to be attached to the
    // type before its class is initialised.
    const tagFilterRegistration* row = RowOfClass(klass);
    InitFilterClass(GST_ELEMENT_CLASS(klass), G_OBJECT_CLASS(klass), *row, "Codec/Decoder/Video", &g_srcTemplate);
    G_OBJECT_CLASS(klass)->finalize = Finalize;
    GstVideoDecoderClass* video = GST_VIDEO_DECODER_CLASS(klass);
    video->open = Open;
    video->close = Close;
    video->set_format = SetFormat;
    video->decide_allocation = DecideAllocation;
    video->handle_frame = HandleFrame;
}

}  // namespace

// All video rows share ClassInit and InstanceInit; the sizes passed have to be those of the
// structs above, as GObject allocates the class and its instances by them.
GType VideoFilterElementType(const tagFilterRegistration& row) {
    return RegisterRowType(GST_TYPE_VIDEO_DECODER, "_video", row, sizeof(ZrVideoElementClass), ClassInit,
                           sizeof(ZrVideoElement), InstanceInit);
}

}  // namespace dshow
