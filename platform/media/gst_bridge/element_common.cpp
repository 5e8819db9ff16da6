/*
 * Makes one GObject type per registration row and lets later code find the row again from the
 * class. RegisterRowType attaches the row to the new type, and RowOfClass reads it back for class
 * setup, the "about" property and the creation of the filter. No instance therefore needs its own
 * pointer to the row, but the row has to outlive the type. Buffers are marked by the same means,
 * with a quark as key.
 */
#include "platform/media/gst_bridge/element_common.h"

#include <mutex>
#include <string>

namespace dshow {
namespace {

enum { kPropertyAbout = 1 };

// The quark keeps the pointer to the text instead of a copy, so the text must be a literal. The
// function static makes the set-up happen once, even with several threads.
GQuark RowQuark() {
    static const GQuark quark = g_quark_from_static_string("zr-filter-row");
    return quark;
}

GQuark WrittenQuark() {
    static const GQuark quark = g_quark_from_static_string("zr-filter-buffer-written");
    return quark;
}

void GetAboutProperty(GObject* object, guint id, GValue* value, GParamSpec* spec) {
    const tagFilterRegistration* row = RowOfClass(G_OBJECT_GET_CLASS(object));
    if (id == kPropertyAbout && row) g_value_set_string(value, row->aboutText);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

}  // namespace

// Type data is not inherited: a class derived further from a row's type gets null here.
const tagFilterRegistration* RowOfClass(gpointer klass) {
    return static_cast<const tagFilterRegistration*>(g_type_get_qdata(G_TYPE_FROM_CLASS(klass), RowQuark()));
}

GType RegisterRowType(GType parent, const char* kindSuffix, const tagFilterRegistration& row, guint classSize,
                      GClassInitFunc classInit, guint instanceSize, GInstanceInitFunc instanceInit) {
    static std::mutex lock;
    // Held over both the lookup and the registration, so that two threads can't register the same
    // name.
    std::lock_guard<std::mutex> hold(lock);
    std::string name = std::string("ZrFilter_") + row.elementName + kindSuffix;
    // Type names allow few characters: "zr-dec" with "_audio" becomes "ZrFilter_zr_dec_audio".
    // Element names of one kind must still differ after this replacement, because an existing name
    // returns the earlier type with its earlier row.
    for (char& c : name)
        if (!g_ascii_isalnum(c) && c != '_') c = '_';
    if (const GType existing = g_type_from_name(name.c_str())) return existing;
    GTypeInfo info{};
    info.class_size = guint16(classSize);
    info.class_init = classInit;
    info.instance_size = guint16(instanceSize);
    info.instance_init = instanceInit;
    const GType type = g_type_register_static(parent, name.c_str(), &info, GTypeFlags(0));
    // The row lives in the plug-in's static data for as long as the type.
    g_type_set_qdata(type, RowQuark(), const_cast<tagFilterRegistration*>(&row));
    return type;
}

void InitFilterClass(GstElementClass* element, GObjectClass* object, const tagFilterRegistration& row,
                     const char* klassText, GstStaticPadTemplate* srcTemplate) {
    gst_element_class_set_static_metadata(element, row.longName, klassText, row.aboutText, "ZR Security");
    GstCaps* sink = gst_caps_from_string(row.sinkCaps);
    gst_element_class_add_pad_template(element, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, sink));
    // The template holds its own reference to the caps.
    gst_caps_unref(sink);
    gst_element_class_add_static_pad_template(element, srcTemplate);
    // Must be set before the property is installed, as GObject refuses a readable property on a
    // class without a getter.
    object->get_property = GetAboutProperty;
    g_object_class_install_property(object, kPropertyAbout,
                                    g_param_spec_string("about", "About", "The decoder's About page", row.aboutText,
                                                        GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
}

CTransformFilter* CreateRowFilter(GstElement* element) {
    const tagFilterRegistration* row = RowOfClass(G_OBJECT_GET_CLASS(element));
    HRESULT hr = S_OK;
    CTransformFilter* filter = row ? row->create(&hr) : nullptr;
    if (filter && SUCCEEDED(hr)) return filter;
    // A factory may return an object together with an error; that object is owned here. Deleting
    // null does nothing.
    delete filter;
    GST_ELEMENT_ERROR(element, RESOURCE, FAILED, ("the decoder could not be created (0x%08x)", unsigned(hr)),
                      (nullptr));
    return nullptr;
}

// The mark sits on the buffer object itself, so it is still found when a pool hands the same
// buffer out again.
bool TakeNewBufferMark(GstBuffer* buffer) {
    GstMiniObject* object = GST_MINI_OBJECT_CAST(buffer);
    if (gst_mini_object_get_qdata(object, WrittenQuark())) return false;
    gst_mini_object_set_qdata(object, WrittenQuark(), GINT_TO_POINTER(1), nullptr);
    return true;
}

}  // namespace dshow
