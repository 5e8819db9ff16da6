// Loads the idle-time library like any later process and prints the four
// words of its section and GetRorarurTime on one line:
//   <lastInputTime> <moduleHandle> <keyboardHook> <mouseHook> <idle seconds>
#include "libs/rorarur/rorarur.h"
#include "libs/rorarur/shared_section.h"
#include "platform/win/shared_memory.h"

#include <cstdio>

int main() {
    win::HANDLE mapping = win::OpenFileMapping(win::FILE_MAP_READ, FALSE, kRorarurSectionName);
    if (!mapping) {
        std::printf("no section\n");
        return 1;
    }
    auto* view = static_cast<const RORARUR_SHARED*>(
        win::MapViewOfFile(mapping, win::FILE_MAP_READ, 0, 0, sizeof(RORARUR_SHARED)));
    if (!view) {
        std::printf("no view\n");
        return 1;
    }
    std::printf("%d %u %u %u %d\n", view->lastInputTime, view->moduleHandle, view->keyboardHook, view->mouseHook,
                GetRorarurTime());
    win::UnmapViewOfFile(view);
    win::CloseHandle(mapping);
    return 0;
}
