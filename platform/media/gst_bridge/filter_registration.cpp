/*
 * Picks the element type for a registration row by its kind and registers it with the plug-in
 * under the row's name and rank; a type of 0 makes the registration fail.
 */
#include "platform/media/gst_bridge/filter_registration.h"

namespace dshow {

GType VideoFilterElementType(const tagFilterRegistration& row);
GType AudioFilterElementType(const tagFilterRegistration& row);

GType FilterElementType(const tagFilterRegistration& row) {
    return row.kind == FilterKind::Video ? VideoFilterElementType(row) : AudioFilterElementType(row);
}

bool RegisterFilterElement(GstPlugin* plugin, const tagFilterRegistration& row) {
    const GType type = FilterElementType(row);
    return type != 0 && gst_element_register(plugin, row.elementName, row.rank, type);
}

}  // namespace dshow
