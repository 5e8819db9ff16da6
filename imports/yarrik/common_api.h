#pragma once
// Time, time-zone and file helpers shared by the client programs.
//
// Times: a time_t counts seconds since 1970-01-01 UTC. The process-wide
// "server time" switch decides in which zone recorder times are shown:
// while it is on, ConvertTimetToSystemtime gives the calendar time in the
// recorder's zone (set with SetServerTimeZone; until then a zone without
// offset and without daylight time), else in the PC's zone. GetTime reads a
// calendar time as PC local time (mode 0) or as UTC (mode 1) whatever the
// switch, so that GetTime(ConvertTimetToSystemtime(t), 0) is the moment
// whose PC calendar time equals the recorder's calendar time of t.
//
// Paths are Windows-style (backslashes, relative to the working folder,
// names found without regard to case); wide paths are UTF-16, narrow ones in
// the ANSI code page.
#include "platform/win/find_data.h"
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <sys/time.h>

class ZR_EXPORT CCommonAPI {
public:
    // The server-time switch: stored as 1 (on) or 0 (off).
    static void SetCheckServerTime(int check);
    static int GetCheckServerTime();

    // A copy of the recorder's zone; the get gives what was last set.
    static void SetServerTimeZone(const win::TIME_ZONE_INFORMATION& zone);
    static void GetServerTimeZone(win::TIME_ZONE_INFORMATION& zone);

    // The calendar time of *in (see above); 1 on success, 0 with *out zeroed
    // for a missing argument or a time outside the calendar range.
    static int ConvertTimetToSystemtime(win::SYSTEMTIME* out, const time_t* in);

    // Seconds since 1970-01-01 UTC of the calendar time: mode 0 reads it as
    // PC local time, any other mode as UTC. -1 for invalid fields.
    static int64_t GetTime(const win::SYSTEMTIME& time, int mode);

    // Whether a calendar time shown in the current zone (the recorder's while
    // the switch is on, else the PC's) lies in daylight time; a time that
    // occurs twice when daylight time ends counts as daylight time.
    static int IsDST(const win::SYSTEMTIME& time);

    // <0, 0, >0 as a is earlier than, equal to or later than b, field by
    // field from the year to the milliseconds (the day of week is ignored).
    static int SysTimeCompare(const win::SYSTEMTIME& a, const win::SYSTEMTIME& b);

    // The current time in seconds and microseconds since 1970-01-01 UTC;
    // 0, or -1 without a target.
    static int GetTimeofDay(struct timeval* now);

    // The folder exists afterwards (its parent must exist): 1, else 0.
    static int MakeDirectory(const char16_t* path);
    static int MakeDirectory(const std::u16string& path);

    // Non-zero when the path names an existing folder (IsDirectory) or an
    // existing file that is not a folder (IsFile); the record, when given,
    // describes it.
    static int IsDirectory(const char16_t* path, win::WIN32_FIND_DATAW* data);
    static int IsFile(const char16_t* path, win::WIN32_FIND_DATAW* data);

    // The size of a file in bytes; 0 when it is empty, -1 when it is missing
    // or is a folder.
    static long GetFileSize(const char16_t* path);
    static long GetFileSize(const char* path);

    // Reads a whole file: 1 with *data a new buffer from malloc holding the
    // contents and a terminating zero byte, *size the contents' length; the
    // caller frees it with free. 0 with *data null and *size 0 when the file
    // cannot be read or is too large for an int. The file is only read,
    // whatever the mode.
    static int ReadFile(const char16_t* path, const char* mode, unsigned char** data, int* size);

    // Deletes the files in a folder; with recursive non-zero also everything
    // in its subfolders and the subfolders themselves, so that the caller can
    // remove the folder. Links are deleted, never followed. 1 when all went,
    // 0 when the folder is missing or something could not be deleted.
    static int DeleteAllFiles(const char16_t* folder, int recursive);
};
