#pragma once
// Symbols of the streaming server that programs outside the library may use.
#include "platform/win/zr_export.h"
#define BRASK_API ZR_EXPORT
