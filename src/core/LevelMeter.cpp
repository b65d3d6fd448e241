/*
 * Keeps a ring of squared samples and their exact sum, so each sample costs one subtraction and
 * one addition. A reading divides the sum by the samples seen, up to the window size.
 */
#include "LevelMeter.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace {

// The largest positive sample reads as 0 dB.
constexpr double fullScale = 32767.0;

}  // namespace

LevelMeter::LevelMeter(int windowSamples)
    : m_squares(static_cast<std::size_t>(std::max(1, windowSamples)), 0) {}

void LevelMeter::reset() {
    std::fill(m_squares.begin(), m_squares.end(), 0);
    m_next = 0;
    m_filled = 0;
    m_sumSquares = 0;
}

void LevelMeter::push(const char* pcm, qsizetype bytes) {
    const auto count = static_cast<std::size_t>(bytes / 2);
    // Only the newest window's worth of a long chunk can matter.
    const std::size_t skip = count > m_squares.size() ? count - m_squares.size() : 0;
    for (std::size_t i = skip; i < count; ++i) {
        const qint32 sample = qFromLittleEndian<qint16>(pcm + 2 * i);
        // A square is at most 32768² = 1073741824, which still fits in qint32.
        const qint32 square = sample * sample;
        // The square leaving the ring is taken off the sum as the new one goes in; slots not yet
        // filled hold 0.
        m_sumSquares += square - m_squares[m_next];
        m_squares[m_next] = square;
        m_next = (m_next + 1) % m_squares.size();
        m_filled = std::min(m_filled + 1, m_squares.size());
    }
}

float LevelMeter::averagePowerDecibels() const {
    if (m_filled == 0 || m_sumSquares == 0) {
        return floorDecibels;
    }
    const double meanSquare = static_cast<double>(m_sumSquares) / static_cast<double>(m_filled);
    // For example, a mean square of 32767²/100 gives 10·log10(0.01) = -20 dB, which level() shows
    // as 30/50 = 0.6.
    const double decibels = 10.0 * std::log10(meanSquare / (fullScale * fullScale));
    return static_cast<float>(std::max(decibels, static_cast<double>(floorDecibels)));
}

float LevelMeter::level(float decibels) {
    const float level = (decibels + 50.0f) / 50.0f;
    if (!(level >= 0.0f)) {  // also catches NaN
        return 0.0f;
    }
    return std::min(level, 1.0f);
}
