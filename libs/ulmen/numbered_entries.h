#pragma once
// The numbered entries of the Event page's lists: a first entry ("OFF",
// "NONE", "None") and then the numbers as two digits or more ("01", "127").
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>

namespace ulmen {

// At most four relay outputs are offered, however many the recorder reports.
constexpr uint32_t kMaxOfferedRelays = 4;

inline QStringList NumberedEntries(const QString& first, int from, int to) {
    QStringList entries{first};
    for (int n = from; n <= to; ++n) entries.push_back(QString::asprintf("%02d", n));
    return entries;
}

// `first`, then "01" up to the recorder's relay outputs (at most four).
inline QStringList RelayEntries(const QString& first, uint32_t relayCount) {
    return NumberedEntries(first, 1, static_cast<int>(std::min(relayCount, kMaxOfferedRelays)));
}

}  // namespace ulmen
