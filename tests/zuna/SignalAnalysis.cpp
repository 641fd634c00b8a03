#include "SignalAnalysis.h"

#include <algorithm>
#include <cmath>

namespace zunatest {

double rms(const std::vector<float>& x, size_t begin, size_t length)
{
    double sum = 0.0;
    for (size_t i = begin; i < begin + length; ++i) {
        sum += static_cast<double>(x[i]) * x[i];
    }
    return std::sqrt(sum / static_cast<double>(length));
}

double peak(const std::vector<float>& x, size_t begin, size_t length)
{
    double p = 0.0;
    for (size_t i = begin; i < begin + length; ++i) {
        p = std::max(p, std::fabs(static_cast<double>(x[i])));
    }
    return p;
}

size_t firstNonZero(const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i) {
        if (x[i] != 0.0f) {
            return i;
        }
    }
    return x.size();
}

bool allZero(const std::vector<float>& x, size_t begin, size_t length)
{
    return std::all_of(x.begin() + static_cast<std::ptrdiff_t>(begin),
                       x.begin() + static_cast<std::ptrdiff_t>(begin + length),
                       [](float v) { return v == 0.0f; });
}

double fundamental(const std::vector<float>& x, size_t begin, size_t length, double sampleRate)
{
    const size_t minLag = static_cast<size_t>(sampleRate / 4000.0);
    const size_t maxLag = static_cast<size_t>(sampleRate / 40.0);
    const size_t window = length - maxLag - 1;
    std::vector<double> r(maxLag + 2, 0.0);
    double energy0 = 0.0;
    for (size_t i = 0; i < window; ++i) {
        energy0 += static_cast<double>(x[begin + i]) * x[begin + i];
    }
    if (energy0 == 0.0) {
        return 0.0;
    }
    for (size_t lag = minLag; lag <= maxLag + 1; ++lag) {
        double cross = 0.0, energy = 0.0;
        for (size_t i = 0; i < window; ++i) {
            const double a = x[begin + i], b = x[begin + i + lag];
            cross += a * b;
            energy += b * b;
        }
        r[lag] = energy > 0.0 ? cross / std::sqrt(energy0 * energy) : 0.0;
    }
    double best = 0.0;
    for (size_t lag = minLag + 1; lag <= maxLag; ++lag) {
        best = std::max(best, r[lag]);
    }
    for (size_t lag = minLag + 1; lag <= maxLag; ++lag) {
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
            const double denom = a - 2.0 * b + c;
            const double shift = denom != 0.0 ? 0.5 * (a - c) / denom : 0.0;
            return sampleRate / (static_cast<double>(lag) + shift);
        }
    }
    return 0.0;
}

}  // namespace zunatest
