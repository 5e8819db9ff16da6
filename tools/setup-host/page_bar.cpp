/*
 * Builds a one-row window with a page number and three buttons. "Show page" hands the number to
 * the caller's function at once; the other two only record their choice in m_end, which End()
 * reports.
 */
#include "tools/setup-host/page_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace setup_host_tool {

namespace {
constexpr int kLastPage = 15;
}

CPageBar::CPageBar(int firstPage, std::function<void(int)> switchPage) : m_switch(std::move(switchPage)) {
    setWindowTitle("Setup host: pages");
    auto* row = new QHBoxLayout(this);
    row->addWidget(new QLabel("Page", this));
    m_page = new QSpinBox(this);
    m_page->setRange(0, kLastPage);
    // A negative page becomes 0 here, and QSpinBox itself holds the value to its range: 20 opens
    // at 15.
    m_page->setValue(firstPage < 0 ? 0 : firstPage);
    row->addWidget(m_page);
    auto* show = new QPushButton("Show page", this);
    auto* apply = new QPushButton("Apply and close", this);
    auto* discard = new QPushButton("Discard and close", this);
    row->addWidget(show);
    row->addWidget(apply);
    row->addWidget(discard);
    connect(show, &QPushButton::clicked, this, [this] { m_switch(m_page->value()); });
    connect(apply, &QPushButton::clicked, this, [this] { m_end = RunEnd::Apply; });
    connect(discard, &QPushButton::clicked, this, [this] { m_end = RunEnd::Discard; });
}

}  // namespace setup_host_tool
