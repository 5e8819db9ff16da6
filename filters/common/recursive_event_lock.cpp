/*
 * Lets one thread at a time through, and that thread as often as it likes. m_waiters counts the
 * Lock calls not yet undone, nested ones included, so whoever raises it to 1 enters without the
 * event.
 */
#include "filters/common/recursive_event_lock.h"

#include "platform/win/interlocked.h"
#include "platform/win/last_error.h"

namespace zr_filters {

CRecursiveEventLock::CRecursiveEventLock() {
    m_event = win::CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (!m_event) m_error = win::GetLastError() ? win::GetLastError() : win::ERROR_NOT_ENOUGH_MEMORY;
}

CRecursiveEventLock::~CRecursiveEventLock() {
    if (m_event) win::CloseHandle(m_event);
}

void CRecursiveEventLock::Lock() {
    const std::thread::id self = std::this_thread::get_id();
    if (win::InterlockedIncrement(&m_waiters) != 1) {
        if (m_owner.load() == self) {
            ++m_recursion;
            return;
        }
        win::WaitForSingleObject(m_event, win::INFINITE);
    }
    m_owner.store(self);
    m_recursion = 1;
}

void CRecursiveEventLock::Unlock() {
    if (--m_recursion > 0) {
        win::InterlockedDecrement(&m_waiters);
        return;
    }
    // Cleared before the count drops: afterwards another thread may already have stored its own
    // id.
    m_owner.store(std::thread::id());
    if (win::InterlockedDecrement(&m_waiters) > 0) win::SetEvent(m_event);
}

}  // namespace zr_filters
