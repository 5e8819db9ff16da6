#pragma once
// Critical sections, events and waits with time-outs over events and threads.
#include "platform/win/kernel_object.h"
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

#include <mutex>

namespace win {

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~uintptr_t{0});

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
constexpr DWORD STILL_ACTIVE = 259;

// Events. Only unnamed events exist; a name is refused (ERROR_NOT_SUPPORTED).
ZR_EXPORT HANDLE CreateEvent(void* attributes, BOOL manualReset, BOOL initialState, const char* name);
ZR_EXPORT BOOL SetEvent(HANDLE event);
ZR_EXPORT BOOL ResetEvent(HANDLE event);

// Closes any handle of the table. Waiters on an object whose last handle
// closes end with WAIT_FAILED.
ZR_EXPORT BOOL CloseHandle(HANDLE h);
// A second handle to the same object (the object lives while either is open).
ZR_EXPORT BOOL DuplicateHandle(HANDLE source, HANDLE* target);

// WAIT_OBJECT_0 (+ index for wait-any), WAIT_TIMEOUT or WAIT_FAILED (last
// error ERROR_INVALID_HANDLE for a bad or closed handle, ERROR_INVALID_PARAMETER
// for a bad count or a handle given twice).
ZR_EXPORT DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds);
ZR_EXPORT DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// Exit code of a thread handle, STILL_ACTIVE while it runs.
ZR_EXPORT BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);

ZR_EXPORT void Sleep(DWORD milliseconds);
// No asynchronous procedure calls exist here, so alertable sleeps end only on
// time; the result is 0.
ZR_EXPORT DWORD SleepEx(DWORD milliseconds, BOOL alertable);

// Recursive, as Win32's: the owning thread may enter again.
struct CRITICAL_SECTION {
    std::recursive_mutex mutex;
};

inline void InitializeCriticalSection(CRITICAL_SECTION*) {}
inline void DeleteCriticalSection(CRITICAL_SECTION*) {}
inline void EnterCriticalSection(CRITICAL_SECTION* cs) { cs->mutex.lock(); }
inline void LeaveCriticalSection(CRITICAL_SECTION* cs) { cs->mutex.unlock(); }
inline BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs) { return cs->mutex.try_lock() ? TRUE : FALSE; }

// The class form used as a member lock.
class CCriticalSection {
public:
    BOOL Lock() {
        m_cs.mutex.lock();
        return TRUE;
    }
    BOOL Unlock() {
        m_cs.mutex.unlock();
        return TRUE;
    }

private:
    CRITICAL_SECTION m_cs;
};

}  // namespace win
