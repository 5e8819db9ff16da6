#include "libs/varrow/status_art.h"

#include "platform/ui/bitmap_resource.h"

#include <QtGlobal>

// The resources of a static resource file in a shared library are
// registered by this call, once.
static void InitVarrowResources() { Q_INIT_RESOURCE(varrow); }

namespace varrow {

QImage LoadStatusBitmap(win::UINT id) {
    static const bool registered = (InitVarrowResources(), true);
    (void)registered;
    return ui::LoadBitmapResource(id, QStringLiteral(":/varrow/res"));
}

}  // namespace varrow
