#include "Resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

namespace {

// Zero crossings of the sinc on each side: a sharp enough edge for speech.
constexpr int kZeroCrossings = 16;
// Phases kept when the rates' ratio has more (an odd rate): the weights between two of them
// are interpolated, far below what 16-bit samples resolve.
constexpr qint64 kInterpolatedPhases = 4096;

// Filter weights for an output sample that lies frac (0 ≤ frac ≤ 1) after input sample 0,
// for the inputs at -half … half; normalised to a gain of 1.
void weights(double frac, double cutoff, int half, double* out, Resampler::Work* work) {
    if (work) {
        work->weights += 2 * half + 1;
    }
    double sum = 0;
    for (int j = -half; j <= half; ++j) {
        const double x = frac - j;
        const double arg = std::numbers::pi * cutoff * x;
        const double sinc = x == 0 ? 1.0 : std::sin(arg) / arg;
        const double w = 0.5 * (x / (half + 1)) + 0.5;  // 0 … 1 across the window
        const double blackman = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * w) +
                                0.08 * std::cos(4 * std::numbers::pi * w);
        out[j + half] = sinc * blackman;
        sum += out[j + half];
    }
    for (int j = 0; j <= 2 * half; ++j) {
        out[j] /= sum;
    }
}

}  // namespace

qint64 Resampler::outputLength(int from, int to, qint64 samples) {
    if (from <= 0 || to <= 0 || from == to) {
        return samples;
    }
    const int common = std::gcd(from, to);
    return samples * (to / common) / (from / common);
}

AudioClip Resampler::resample(const AudioClip& clip, int to, Work* work) {
    const int from = clip.sampleRate;
    if (from <= 0 || to <= 0 || from == to || clip.samples.isEmpty()) {
        return clip;
    }
    const double cutoff = std::min(1.0, double(to) / from);
    const int half = int(std::ceil(kZeroCrossings / cutoff));
    const int taps = 2 * half + 1;
    // Output n lies at input (n * down) / up; its phase (n * down) % up repeats, so the
    // weights are computed once per phase, or for kInterpolatedPhases + 1 points across a
    // sample when there are more phases than that.
    const int common = std::gcd(from, to);
    const qint64 up = to / common;
    const qint64 down = from / common;
    const bool exact = up <= kInterpolatedPhases;
    const qint64 rows = exact ? up : kInterpolatedPhases + 1;
    std::vector<double> kernel(rows * taps);
    for (qint64 p = 0; p < rows; ++p) {
        weights(exact ? double(p) / up : double(p) / kInterpolatedPhases, cutoff, half,
                kernel.data() + p * taps, work);
    }

    const qint64 inCount = clip.samples.size();
    const qint64 outCount = outputLength(from, to, inCount);
    AudioClip out;
    out.sampleRate = to;
    out.samples.resize(outCount);
    const qint16* in = clip.samples.constData();
    std::vector<double> between(exact ? 0 : taps);
    for (qint64 n = 0; n < outCount; ++n) {
        const qint64 base = (n * down) / up;
        const qint64 phase = (n * down) % up;
        const double* w = nullptr;
        if (exact) {
            w = kernel.data() + phase * taps;
        } else {
            const double at = double(phase) * kInterpolatedPhases / up;
            const qint64 row = std::min(qint64(at), kInterpolatedPhases - 1);
            const double t = at - row;
            const double* lower = kernel.data() + row * taps;
            const double* upper = lower + taps;
            for (int j = 0; j < taps; ++j) {
                between[j] = lower[j] + t * (upper[j] - lower[j]);
            }
            w = between.data();
        }
        if (work) {
            work->multiplyAdds += exact ? taps : 2 * taps;
        }
        double acc = 0;
        for (int j = -half; j <= half; ++j) {
            const qint64 k = base + j;
            if (k >= 0 && k < inCount) {
                acc += w[j + half] * in[k];
            }
        }
        out.samples[n] = qint16(std::clamp(std::lround(acc), -32768L, 32767L));
    }
    return out;
}
