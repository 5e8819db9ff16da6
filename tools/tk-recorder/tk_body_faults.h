#pragma once
// Replies that a faulty recorder damages before they go out: a count word
// (the first four bytes, little-endian, as every counted search reply has
// it) that promises more records than follow, a body that ends inside its
// last record, and records made of junk behind a true count word. The junk
// is the same on every run.
#include <cstdint>
#include <vector>

#include "tools/tk-recorder/tk_scenario.h"

namespace tk_recorder {

// How many records more than the body holds a CountBeyond reply promises.
constexpr uint32_t kCountBeyondExtra = 1000;
// How many bytes a CutRecord reply loses at its end.
constexpr size_t kCutRecordBytes = 3;

// True for the kinds that change a reply's body rather than how it is sent.
bool IsBodyFault(FaultKind kind);

// The body as the fault sends it; other kinds leave it as it is.
std::vector<uint8_t> DamageBody(FaultKind kind, std::vector<uint8_t> body);

}  // namespace tk_recorder
