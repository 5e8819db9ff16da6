#pragma once
// Pieces the video and the audio element share: the GType made for one
// registration row, the class metadata and the "about" property.
#include <gst/gst.h>

#include "platform/media/gst_bridge/filter_registration.h"

namespace dshow {

// The row a class was made for (its class data).
const tagFilterRegistration* RowOfClass(gpointer klass);

// Registers (once) the subclass of `parent` for the row; class_init and
// instance_init as GObject wants them; the row is the class data.
GType RegisterRowType(GType parent, const char* kindSuffix, const tagFilterRegistration& row, guint classSize,
                      GClassInitFunc classInit, guint instanceSize, GInstanceInitFunc instanceInit);

// Element metadata, the sink template from the row, the given source
// template, and the read-only "about" property.
void InitFilterClass(GstElementClass* element, GObjectClass* object, const tagFilterRegistration& row,
                     const char* klassText, GstStaticPadTemplate* srcTemplate);

// Makes the filter of the element's row; null, with an element error
// posted, when it cannot be made.
CTransformFilter* CreateRowFilter(GstElement* element);

// A pool buffer handed to a filter for the first time: the answer is true
// once per buffer.
bool TakeNewBufferMark(GstBuffer* buffer);

}  // namespace dshow
