#pragma once
// The median of the iterations' ratios: it leaves out the iterations that
// another process's disk traffic happened to hit, on either side.
#include <algorithm>
#include <vector>

namespace carvell_bench {

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

}  // namespace carvell_bench
