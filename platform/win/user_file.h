#pragma once
// Files the user's work lives in (site list, groups, settings, message boxes,
// maps, backup lists ...) are written in one way: the whole new content goes
// to a temporary file beside the old one, is flushed to the disc and renamed
// over it, so that a full disc, a failing medium or a killed process leaves
// either the old file or the new one, never a part. A file that cannot be
// read as it should is kept aside as `<name>.damaged` before anything else
// may replace it, and the program tells its user once.
#include "platform/win/zr_export.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

// Why a write failed: the errno and a sentence naming the file.
struct UserFileError {
    int code = 0;
    std::string text;
};

// The file at `path` (a real path; a link is written through to its file)
// becomes the parts one after another. The file's permissions are kept (0644
// for a new one). False, with `error` filled and the old file untouched,
// when any step fails.
ZR_EXPORT bool WriteUserFile(const std::string& path, std::initializer_list<std::string_view> parts,
                             UserFileError* error = nullptr);
inline bool WriteUserFile(const std::string& path, std::string_view bytes, UserFileError* error = nullptr) {
    return WriteUserFile(path, {bytes}, error);
}

// The whole file read into `bytes`; false with the errno in `error` when it
// cannot be opened or read.
ZR_EXPORT bool ReadWholeFile(const std::string& path, std::string& bytes, int* error = nullptr);

// Tests make writes fail: the hook is asked before every write with the
// target's path and returns 0 to let it go on or an errno to fail it with.
// An empty hook ends the injection.
using UserFileFault = std::function<int(const std::string& path)>;
ZR_EXPORT void SetUserFileFault(UserFileFault fault);

// How many damaged copies of one file are kept: `<name>.damaged` is the
// newest, `<name>.damaged.1` ... the older ones.
constexpr int kDamagedCopiesKept = 3;

// Copies a file that could not be read as it should to `<name>.damaged`
// (the older copies move down one place, the oldest beyond the kept number
// goes) and records a notice for the user. Once per path and process: a
// second call for the same path does nothing and returns true. False when
// the copy could not be made; the file itself is never changed.
ZR_EXPORT bool KeepDamagedFile(const std::string& path, const std::string& why);

struct DamagedFileNotice {
    std::string path;    // the damaged file
    std::string keptAs;  // where its bytes are kept, empty when no copy could be made
    std::string why;     // what was wrong with it
};

// The notices recorded since the last call, oldest first; each is handed
// out once.
ZR_EXPORT std::vector<DamagedFileNotice> TakeDamagedFileNotices();

}  // namespace win
