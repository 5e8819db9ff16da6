#include "libs/jaskin/jaskin_art.h"

#include "platform/ui/bitmap_resource.h"

#include <QtGlobal>

// The resources of a static resource file in a shared library are
// registered by this call, once.
static void InitJaskinResources() { Q_INIT_RESOURCE(jaskin); }

namespace jaskin {

QImage LoadJaskinBitmap(win::UINT id) {
    static const bool registered = (InitJaskinResources(), true);
    (void)registered;
    return ui::LoadBitmapResource(id, QStringLiteral(":/jaskin/res"));
}

}  // namespace jaskin
