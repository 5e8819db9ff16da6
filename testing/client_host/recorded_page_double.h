#pragma once
// What the recording doubles of the hosted page libraries share: the page
// shows a labelled child window in the host's window; its window handle is a
// recording message target, which keeps every message as a record (the
// double's own type, with copies of what the message points at, taken while
// it is handled).
#include <functional>
#include <memory>
#include <vector>

#include "testing/client_host/labelled_window.h"
#include "testing/support/recording_target.h"

namespace hosted_doubles {

template <class Record>
class CRecordedPageDouble {
public:
    // The next creates fail while this is set.
    bool failCreate = false;
    int creates = 0, deletes = 0;

    bool Exists() const { return m_target != nullptr; }
    win::HWND Handle() const { return m_target ? m_target->GetSafeHwnd() : 0; }
    const std::vector<Record>& Messages() const { return m_messages; }
    std::vector<Record> Of(win::UINT msg) const {
        std::vector<Record> out;
        for (const Record& r : m_messages)
            if (r.msg == msg) out.push_back(r);
        return out;
    }
    void ClearMessages() { m_messages.clear(); }

    int Delete() {
        if (m_target || m_window) ++deletes;
        if (m_window) m_window->DestroyWindow();
        m_window.reset();
        m_target.reset();
        return 1;
    }

protected:
    using Message = testutil::RecordingTarget::Message;

    // Counts the create and drops the page there was; false when creates
    // are to fail.
    bool BeginCreate() {
        ++creates;
        Delete();
        return !failCreate;
    }

    // The labelled window over the host's client area up to `size`, and the
    // target whose messages become records.
    void Show(ui::CWnd& host, const char* label, const win::RECT& size, int id,
              std::function<Record(const Message&)> record) {
        m_window = std::make_unique<CLabelledWindow>(label);
        m_window->Create("", ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{0, 0, size.right, size.bottom}, &host, id);
        m_target = std::make_unique<testutil::RecordingTarget>();
        m_target->onMessage = [this, record = std::move(record)](const Message& m) -> win::LRESULT {
            m_messages.push_back(record(m));
            return 0;
        };
    }

private:
    std::unique_ptr<testutil::RecordingTarget> m_target;
    std::unique_ptr<CLabelledWindow> m_window;
    std::vector<Record> m_messages;
};

}  // namespace hosted_doubles
