#include "platform/ui/start_notice.h"

#include "platform/ui/modal_service.h"

#include <iostream>

namespace ui {

void SayAtStart(const std::string& program, const std::string& text, unsigned type) {
    std::cerr << program << ": " << text << std::endl;
    AfxMessageBox(QString::fromStdString(text), MB_OK | type);
}

bool EnterWorkingFolderOrSay(const std::string& program, const win::SuiteLayout& layout,
                             const WorkingFolderCheck& check) {
    const win::WorkingFolderChoice choice = win::EnterWorkingFolder(program, layout);
    if (!choice.Ok()) {
        SayAtStart(program, "The program cannot start: " + choice.problem + ".", MB_ICONERROR);
        return false;
    }
    if (const std::string warning = check ? check(choice.folder) : std::string(); !warning.empty())
        SayAtStart(program, warning, MB_ICONWARNING);
    return true;
}

}  // namespace ui
