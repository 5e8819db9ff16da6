#pragma once
// The message list's status rule: a record not yet marked (status 0) whose
// path names a file that can be opened for reading is marked (status 1).
#include "pexton/core/event_message.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace pexton {

// True when `path` (a Windows-style path, relative to the current folder)
// names a file that opens for reading; false for an empty path.
bool CanOpenForReading(const std::u16string& path);

// Applies the rule to `records`; the ids of the records it marked.
std::vector<uint64_t> MarkReadableRecords(std::list<CEventMessage>& records);

}  // namespace pexton
