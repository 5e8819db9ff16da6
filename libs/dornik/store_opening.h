#pragma once
// The count of OpenDB and CloseDB calls on the library's one store context.
// Readers layered on CDornik remember it when they open the store and later
// compare: a different count means another reader opened or closed the store
// since, so the store open now is not theirs.
#include "platform/win/zr_export.h"

#include <cstdint>

ZR_EXPORT uint32_t DornikStoreOpening();
