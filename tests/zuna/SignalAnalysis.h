// Measurements on rendered audio for the engine tests.
#pragma once

#include <cstddef>
#include <vector>

namespace zunatest {

double rms(const std::vector<float>& x, size_t begin, size_t length);
double peak(const std::vector<float>& x, size_t begin, size_t length);
// Index of the first sample that is not exactly zero; x.size() when all are.
size_t firstNonZero(const std::vector<float>& x);
bool allZero(const std::vector<float>& x, size_t begin, size_t length);
// Fundamental frequency in Hz of a steady stretch (normalised autocorrelation, first
// peak near the strongest, refined by a parabola); 0 when the stretch is silent.
double fundamental(const std::vector<float>& x, size_t begin, size_t length, double sampleRate);

}  // namespace zunatest
