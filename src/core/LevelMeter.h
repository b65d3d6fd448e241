#pragma once

#include <QtGlobal>
#include <vector>

// Average power of the most recent samples of a 16-bit stream, over a sliding window, so the
// reading does not depend on how the capture happens to chunk its buffers.
class LevelMeter {
public:
    /// The floor of the scale: what a silent window reads.
    static constexpr float floorDecibels = -160.0f;

    /// A meter averaging over the last windowSamples samples.
    explicit LevelMeter(int windowSamples);

    /// Forgets every sample seen.
    void reset();
    /// Takes 16-bit little-endian samples; a trailing odd byte is ignored.
    void push(const char* pcm, qsizetype bytes);
    /// Average power of the window in decibels of full scale, floorDecibels when silent or
    /// empty.
    float averagePowerDecibels() const;

    /// The 0-to-1 level shown for a reading: -50 dB and below give 0, 0 dB and above 1.
    static float level(float decibels);

private:
    std::vector<qint32> m_squares;  // ring of the window's squared samples
    std::size_t m_next = 0;
    std::size_t m_filled = 0;
    qint64 m_sumSquares = 0;  // exact, so it never drifts over a long recording
};
