#pragma once
// Symbols of our shared libraries are hidden unless marked with ZR_EXPORT.
#define ZR_EXPORT __attribute__((visibility("default")))
