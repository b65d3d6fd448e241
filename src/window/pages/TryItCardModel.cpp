/*
 * Runs the demonstration as a chain of single-shot timers. cycle() nests a blink, listening,
 * working, typed and a second blink, then advances the sample and calls itself. Only one step is
 * pending at a time because after() replaces the held timer, and stop() drops it. Setters emit
 * only on real changes; prompt mode only changes which text of the current sample is shown.
 */
#include "TryItCardModel.h"

#include "platform/Clock.h"

namespace {

// One cycle takes 2×2 flips × 0.5 s, then 2.6 s listening, 1.0 s working, then 4×2 flips × 0.5 s:
// 2 + 2.6 + 1 + 4 = 9.6 s.
constexpr double blinkInterval = 0.5;
constexpr double listeningTime = 2.6;
constexpr double workingTime = 1.0;
constexpr int samples = 3;

// Indexed by sample, then plain / prompt mode.
const char* const sampleTexts[samples][2] = {
    {"Can we move the call to 3pm tomorrow?",
     "Write a short, friendly reply that moves our call to 3pm tomorrow."},
    {"Thanks, that looks great. Let's ship it on Friday.",
     "Draft a message saying the design looks great and we ship on Friday."},
    {"Remind me to send the invoice before lunch.", "Remind me to send the invoice before lunch."},
};

}  // namespace

TryItCardModel::TryItCardModel(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

TryItCardModel::~TryItCardModel() = default;

QString TryItCardModel::stepName() const {
    switch (m_step) {
        case Step::listening:
            return QStringLiteral("listening");
        case Step::working:
            return QStringLiteral("working");
        case Step::typed:
            return QStringLiteral("typed");
        case Step::idle:
            // idle falls through to the final return, which also answers any value outside the
            // four.
            break;
    }
    return QStringLiteral("idle");
}

void TryItCardModel::setPromptMode(bool on) {
    if (on == m_promptMode) {
        return;
    }
    m_promptMode = on;
    emit promptModeChanged();
    // The shown sentence depends on the mode, so it is re-notified too.
    emit sampleTextChanged();
}

QString TryItCardModel::sampleText() const {
    return QString::fromUtf8(sampleTexts[m_sample][m_promptMode ? 1 : 0]);
}

QString TryItCardModel::workingText() const {
    return m_promptMode ? QStringLiteral("Writing prompt…") : QStringLiteral("Polishing…");
}

void TryItCardModel::start() {
    // Stopping first keeps an earlier pending step from firing into the fresh state.
    stop();
    setStep(Step::idle);
    setSample(0);
    setCaretOn(true);
    cycle();
}

void TryItCardModel::stop() {
    m_timer.reset();
}

void TryItCardModel::cycle() {
    blink(2, [this] {
        setStep(Step::listening);
        after(listeningTime, [this] {
            setStep(Step::working);
            after(workingTime, [this] {
                setStep(Step::typed);
                blink(4, [this] {
                    setStep(Step::idle);
                    // The modulo keeps the sample within 0–2, the rows of sampleTexts.
                    setSample((m_sample + 1) % samples);
                    cycle();
                });
            });
        });
    });
}

void TryItCardModel::blink(int times, std::function<void()> then) {
    // Twice per blink: off and on again.
    m_flipsLeft = 2 * times;
    m_afterBlinking = std::move(then);
    flip();
}

void TryItCardModel::flip() {
    after(blinkInterval, [this] {
        setCaretOn(!m_caretOn);
        if (--m_flipsLeft > 0) {
            flip();
            return;
        }
        setCaretOn(true);
        // The callback is moved out before it runs because it may call blink() again, which
        // reassigns m_afterBlinking while the old callable would still be executing.
        std::function<void()> then = std::move(m_afterBlinking);
        then();
    });
}

void TryItCardModel::after(double seconds, std::function<void()> fn) {
    m_timer = m_clock.singleShot(seconds, this, std::move(fn));
}

void TryItCardModel::setStep(Step step) {
    if (step == m_step) {
        return;
    }
    m_step = step;
    emit stepChanged();
}

void TryItCardModel::setSample(int sample) {
    if (sample == m_sample) {
        return;
    }
    m_sample = sample;
    emit sampleChanged();
    emit sampleTextChanged();
}

void TryItCardModel::setCaretOn(bool on) {
    if (on == m_caretOn) {
        return;
    }
    m_caretOn = on;
    emit caretOnChanged();
}
