#pragma once
// The seam between the tray core and its message list window: the core
// creates the window through a factory, asks it to refresh when reports
// arrive, gives an open one the focus and the texts of a new language. The window tells the core when it is gone
// (CTrayCore::OnMessageListClosed) and deletes itself.
#include <functional>

namespace pexton {

class CTrayCore;

class IMessageListWindow {
public:
    virtual ~IMessageListWindow() = default;
    // New reports may be in the store.
    virtual void Refresh() = 0;
    // Brings the open window to the keyboard focus.
    virtual void Activate() = 0;
    // The core's texts are those of another language now: the open window
    // shows them, keeping its rows, order, search and selection.
    virtual void ApplyLanguage() = 0;
    // The window's cancel operation: destroys the window. Its changes
    // (deletions, status marks) have reached the store as they were made.
    virtual void Close() = 0;
};

// Creates and shows the list window for the core (GUI thread); null when it
// could not be made.
using MessageListFactory = std::function<IMessageListWindow*(CTrayCore& core)>;

}  // namespace pexton
