#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class Clock;
class Timer;

// The home page's demonstration: a caret blinks, the pill listens and works, a sample sentence
// appears, and the next sample follows. One cycle lasts 9.6 s and repeats while running.
class TryItCardModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString step READ stepName NOTIFY stepChanged)
    Q_PROPERTY(int sample READ sample NOTIFY sampleChanged)
    Q_PROPERTY(bool caretOn READ caretOn NOTIFY caretOnChanged)
    Q_PROPERTY(bool promptMode READ promptMode NOTIFY promptModeChanged)
    Q_PROPERTY(QString sampleText READ sampleText NOTIFY sampleTextChanged)
    Q_PROPERTY(QString workingText READ workingText NOTIFY promptModeChanged)

public:
    enum class Step { idle, listening, working, typed };

    explicit TryItCardModel(Clock& clock, QObject* parent = nullptr);
    ~TryItCardModel() override;

    Step step() const { return m_step; }
    /// "idle", "listening", "working" or "typed".
    QString stepName() const;
    /// 0 to 2.
    int sample() const { return m_sample; }
    bool caretOn() const { return m_caretOn; }
    bool promptMode() const { return m_promptMode; }
    void setPromptMode(bool on);
    /// The sentence the demo types for the current sample and mode.
    QString sampleText() const;
    /// What the demo pill says while working.
    QString workingText() const;

    /// Starts the loop from the beginning of a cycle with fresh state.
    void start();
    /// Stops the loop; nothing changes afterwards.
    void stop();

signals:
    void stepChanged();
    void sampleChanged();
    void caretOnChanged();
    void promptModeChanged();
    void sampleTextChanged();

private:
    void cycle();
    void blink(int times, std::function<void()> then);
    void flip();
    void after(double seconds, std::function<void()> fn);
    void setStep(Step step);
    void setSample(int sample);
    void setCaretOn(bool on);

    Clock& m_clock;
    std::unique_ptr<Timer> m_timer;
    int m_flipsLeft = 0;
    std::function<void()> m_afterBlinking;
    Step m_step = Step::idle;
    int m_sample = 0;
    bool m_caretOn = true;
    bool m_promptMode = false;
};
