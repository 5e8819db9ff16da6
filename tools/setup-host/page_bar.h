#pragma once
// The controls of an interactive setup run, in a small window of their own
// beside the host window: a page number and "Show page" (the switch the main
// program's navigation bar makes), and the two ways to end the run.
#include <QWidget>

#include <functional>

class QSpinBox;

namespace setup_host_tool {

enum class RunEnd { Open, Apply, Discard };

class CPageBar : public QWidget {
public:
    // `switchPage` runs for each "Show page".
    CPageBar(int firstPage, std::function<void(int)> switchPage);
    RunEnd End() const { return m_end; }

private:
    std::function<void(int)> m_switch;
    QSpinBox* m_page = nullptr;
    RunEnd m_end = RunEnd::Open;
};

}  // namespace setup_host_tool
