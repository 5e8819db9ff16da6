// The audio decoder element of a filter row: a GstAudioDecoder that hands
// each input buffer to the filter's Transform and delivers the bytes the
// filter reports as the output sample's length.
#include <gst/audio/gstaudiodecoder.h>
#include <gst/audio/audio.h>

#include <algorithm>
#include <memory>

#include "platform/media/gst_bridge/element_common.h"
#include "platform/media/gst_bridge/media_samples.h"

namespace dshow {
namespace {

// Held through a pointer because GObject hands out raw zeroed memory and runs no C++ constructors.
// bufferSize stays 0 until a SetFormat has succeeded, and HandleFrame takes that as "no format
// yet".
struct AudioElementState {
    std::unique_ptr<CTransformFilter> filter;
    CMediaType inputType;
    CMediaType outputType;
    int32_t bufferSize = 0;
};

// The parent has to be the first member: GObject and StateOf cast between the two struct pointers.
struct ZrAudioElement {
    GstAudioDecoder parent;
    AudioElementState* state;
};

struct ZrAudioElementClass {
    GstAudioDecoderClass parent;
};

// Shared by the classes of all rows. Each derives directly from GST_TYPE_AUDIO_DECODER, so
// ClassInit stores the same parent every time.
GstElementClass* g_parentClass = nullptr;

// The two formats are the ones AudioCaps can produce, for 16 and 8 bits per sample.
GstStaticPadTemplate g_srcTemplate = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("audio/x-raw, format = (string) { S16LE, U8 }, layout = (string) interleaved, "
                    "rate = (int) [ 1, 2147483647 ], channels = (int) [ 1, 65535 ]"));

AudioElementState* StateOf(GstAudioDecoder* decoder) { return reinterpret_cast<ZrAudioElement*>(decoder)->state; }

// Audio output buffers are made per frame: the allocator only records the size.
class CSizeAllocator final : public IMemAllocator {
public:
    // Grants the request unchanged, except that a buffer count below one becomes one. A size of
    // zero or less is refused like a null argument.
    HRESULT SetProperties(const ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override {
        if (!request || !actual || request->cbBuffer <= 0) return E_POINTER;
        *actual = *request;
        if (actual->cBuffers < 1) actual->cBuffers = 1;
        return S_OK;
    }
};

// CreateRowFilter has already posted the element error when this returns FALSE.
gboolean Open(GstAudioDecoder* decoder) {
    StateOf(decoder)->filter.reset(CreateRowFilter(GST_ELEMENT(decoder)));
    return StateOf(decoder)->filter != nullptr;
}

gboolean Close(GstAudioDecoder* decoder) {
    StateOf(decoder)->filter.reset();
    return TRUE;
}

// Negotiates both sides of the filter. The input type is set before output types are asked for,
// and the stored output type and size change only once every step has succeeded.
gboolean SetFormat(GstAudioDecoder* decoder, GstCaps* caps) {
    AudioElementState* s = StateOf(decoder);
    CTransformFilter* filter = s->filter.get();
    CMediaType type;
    if (!filter || !MediaTypeFromCaps(caps, &type) || filter->CheckInputType(&type) != S_OK) return FALSE;
    filter->SetInputConnection(&type);
    filter->SetMediaType(PINDIR_INPUT, &type);
    s->inputType = type;
    CMediaType out;
    GstCaps* chosen = nullptr;
    // Takes the first offered type that can be written as caps and that the filter accepts for
    // this input. The loop stops right there, so out still holds the type that belongs to chosen;
    // rejected candidates are released on the way.
    for (int position = 0; !chosen; ++position) {
        if (filter->GetMediaType(position, &out) != S_OK) break;
        GstCaps* candidate = CapsFromMediaType(out);
        if (candidate && filter->CheckTransform(&type, &out) == S_OK) chosen = candidate;
        else if (candidate) gst_caps_unref(candidate);
    }
    if (!chosen) return FALSE;
    CSizeAllocator allocator;
    ALLOCATOR_PROPERTIES properties{};
    // Each step runs only if the one before succeeded, so the base class learns the output caps
    // last, after the filter has accepted the type and named a positive buffer size.
    const bool ok = filter->SetMediaType(PINDIR_OUTPUT, &out) == S_OK &&
                    SUCCEEDED(filter->DecideBufferSize(&allocator, &properties)) && properties.cbBuffer > 0 &&
                    gst_audio_decoder_set_output_caps(decoder, chosen);
    // set_output_caps keeps its own reference, so this one is dropped on success and failure
    // alike.
    gst_caps_unref(chosen);
    if (!ok) return FALSE;
    s->outputType = out;
    s->bufferSize = properties.cbBuffer;
    return TRUE;
}

GstFlowReturn HandleFrame(GstAudioDecoder* decoder, GstBuffer* buffer) {
    AudioElementState* s = StateOf(decoder);
    if (!buffer) return GST_FLOW_OK;  // drain: the filters keep nothing back
    if (!s->filter || s->bufferSize <= 0) return GST_FLOW_NOT_NEGOTIATED;
    // At least the size the filter asked for; more when this input makes more.
    const int32_t inputBytes = int32_t(std::min<gsize>(gst_buffer_get_size(buffer), INT32_MAX));
    // With a bufferSize of 4096, an answer of 6000 allocates 6000 bytes and an answer of 1000
    // still allocates 4096. As bufferSize is positive here, the size can't become zero or
    // negative.
    const gsize size = gsize(std::max(s->bufferSize, s->filter->OutputBytesFor(inputBytes)));
    GstBuffer* output = gst_audio_decoder_allocate_output_buffer(decoder, size);
    if (!output) return GST_FLOW_ERROR;
    HRESULT hr = E_FAIL;
    int32_t length = 0;
    {
        // The samples live in an inner block so that both buffers are unmapped before the output
        // is resized and passed on. The length is copied out because the sample is gone by then.
        CBufferSample in(buffer, false, false, false);
        CBufferSample out(output, true, false, true);
        // If either mapping failed, hr keeps E_FAIL and the frame ends in the error path below.
        if (in.Mapped() && out.Mapped()) hr = s->filter->Transform(&in, &out);
        length = out.GetActualDataLength();
    }
    if (hr == S_OK && length > 0) {
        gst_buffer_set_size(output, length);
        // finish_frame takes over the output buffer, so it must not be released on this path.
        return gst_audio_decoder_finish_frame(decoder, output, 1);
    }
    gst_buffer_unref(output);
    if (FAILED(hr)) {
        GST_ELEMENT_ERROR(decoder, STREAM, DECODE, ("the decoder failed (0x%08x)", unsigned(hr)), (nullptr));
        return GST_FLOW_ERROR;
    }
    // The filter succeeded but made no output. Finishing one frame without a buffer tells the base
    // class that this input is used up; otherwise it would stay pending.
    return gst_audio_decoder_finish_frame(decoder, nullptr, 1);
}

void Finalize(GObject* object) {
    ZrAudioElement* self = reinterpret_cast<ZrAudioElement*>(object);
    delete self->state;
    self->state = nullptr;
    // The parent's finalize comes last, since the state has to be freed while the instance is
    // still whole.
    G_OBJECT_CLASS(g_parentClass)->finalize(object);
}

void InstanceInit(GTypeInstance* instance, gpointer) {
    reinterpret_cast<ZrAudioElement*>(instance)->state = new AudioElementState;
}

void ClassInit(gpointer klass, gpointer) {
    g_parentClass = GST_ELEMENT_CLASS(g_type_class_peek_parent(klass));
    // RegisterRowType attaches the row before it returns the type, so it is there when the class
    // is first initialised.
    const tagFilterRegistration* row = RowOfClass(klass);
    InitFilterClass(GST_ELEMENT_CLASS(klass), G_OBJECT_CLASS(klass), *row, "Codec/Decoder/Audio", &g_srcTemplate);
    G_OBJECT_CLASS(klass)->finalize = Finalize;
    GstAudioDecoderClass* audio = GST_AUDIO_DECODER_CLASS(klass);
    audio->open = Open;
    audio->close = Close;
    audio->set_format = SetFormat;
    audio->handle_frame = HandleFrame;
}

}  // namespace

// The suffix keeps this type's name apart from that of another kind with the same element name.
GType AudioFilterElementType(const tagFilterRegistration& row) {
    return RegisterRowType(GST_TYPE_AUDIO_DECODER, "_audio", row, sizeof(ZrAudioElementClass), ClassInit,
                           sizeof(ZrAudioElement), InstanceInit);
}

}  // namespace dshow
