#pragma once
// Result codes of the storage layer; the query layer maps them for its callers.

namespace dornik {

enum DBResult : int {
    DB_OK = 0,
    DB_BAD_HEADER = 1,     // header file missing or unopenable, bad magic/version/counts
    DB_NO_MEMORY = 5,      // no reader, no output buffer, or a buffer too small for the frame
    DB_NOT_FOUND = 6,      // nothing found, a record failed a check, empty store
    DB_NO_INDEX = 7,       // a box's index file could not be opened
    FS_EOF_DATA = 9,       // end of data forward, frame beyond the box limit, bad frame header
    DB_BOF_DATA = 10,      // end of data backward
    DB_ROOT_MISSING = 31,  // no partition open / root missing
    DB_NO_PARTITION = 13,  // neither partition could be opened
    DB_NO_EVENT_FILE = 32,
    DB_WALK_OUT = 20,      // a partition that found nothing at the start of a walk
    DB_WALK_END_FWD = 21,  // the walk made no progress or ran out, forward
    DB_WALK_END_BWD = 22,  // the walk ran out, backward
    DB_BAD_ARGUMENT = 37,
    DB_BUSY = 38,
    DB_STORAGE_ERROR = 41,  // a storage exception was caught
    DB_NO_TEXT_FILE = 47,
    DB_TEXT_READ = 50,
};

}  // namespace dornik
