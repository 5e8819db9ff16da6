#pragma once
// Small look-ups the reply handlers share.
#include <cstdint>

#include "orvik/core/net/tk_reply_context.h"

namespace orvik {

// 1 when the site's recorder sends its record words little-endian.
bool IsSiteLittleEndian(CSiteInfo& store, int site);
// The start-up chain goes on: the site is not ready and the client is not stopping.
bool ChainGoesOn(TkReplyContext& context, int site);
// For the current site: the status page is given the stored user level and
// a copy of the site's 32-byte login user block.
void RefreshStatusCopy(TkReplyContext& context, int site);
// The repaint of a whole display window is due unless it draws through GDI
// and nothing changed.
void RedrawDisplay(TkReplyContext& context, bool changed);

}  // namespace orvik
