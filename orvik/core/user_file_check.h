#pragma once
// Whether one of the client's settings files can be taken as it stands. A
// file that cannot be read (a read error, or larger than any such file
// grows) or that has bytes but none of the sections it must hold is
// damaged: it is kept aside (win::KeepDamagedFile) and never rebuilt from
// what could be read of it. A missing file, an empty one or one holding a
// byte-order mark only is a first start, not damage.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/profile_ini.h"
#include "platform/win/user_file.h"

namespace orvik {

// Why the file is damaged, or nothing when it is sound (or missing or empty).
std::optional<std::string> ProfileFileDamage(const std::string& file, const win::ProfileSnapshot& snap,
                                             std::initializer_list<std::u16string_view> sections);

// Whether the file is missing, empty or a byte-order mark only.
bool ProfileFileIsEmpty(const std::string& file);

// The file's full path, as messages name it.
std::string FullPath(const std::string& file);

// The refusal to write over a damaged file whose bytes could not be kept.
win::UserFileError NotKeptError(const std::string& file);

// The reason a profile write that returned false failed, from the last
// error it left, as a sentence naming the file.
win::UserFileError ProfileWriteFailure(const std::string& file);

}  // namespace orvik
