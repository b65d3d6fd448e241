#pragma once

#include <QList>
#include <QObject>
#include <QString>

// What the pill shows; the view redraws from it. Main thread only.
class OverlayModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(PhaseKind phaseKind READ phaseKind NOTIFY phaseChanged)
    Q_PROPERTY(QString phaseText READ phaseText NOTIFY phaseChanged)
    Q_PROPERTY(QList<double> levels READ levels WRITE setLevels NOTIFY levelsChanged)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool promptMode READ promptMode WRITE setPromptMode NOTIFY promptModeChanged)
    Q_PROPERTY(bool placeBelow READ placeBelow WRITE setPlaceBelow NOTIFY placeBelowChanged)
    // The width the view gives the capsule for what it shows now: placement keeps that much
    // on screen.
    Q_PROPERTY(
        double capsuleWidth READ capsuleWidth WRITE setCapsuleWidth NOTIFY capsuleWidthChanged)
public:
    enum class PhaseKind { recording, working, polishing, message };
    Q_ENUM(PhaseKind)

    // The content of the pill; equal only when the kind and the text are.
    struct Phase {
        PhaseKind kind = PhaseKind::recording;
        QString text;

        static Phase recording() { return {PhaseKind::recording, {}}; }
        static Phase working(const QString& text) { return {PhaseKind::working, text}; }
        static Phase polishing(const QString& text) { return {PhaseKind::polishing, text}; }
        static Phase message(const QString& text) { return {PhaseKind::message, text}; }
        bool operator==(const Phase&) const = default;
    };

    /// The number of level bars.
    static constexpr int levelCount = 9;

    using QObject::QObject;

    /// The shown content; starts as recording.
    Phase phase() const { return m_phase; }
    /// Changes the content in place, without moving or re-showing the pill.
    void setPhase(const Phase& phase);
    PhaseKind phaseKind() const { return m_phase.kind; }
    QString phaseText() const { return m_phase.text; }

    /// The level bars, 0 to 1, oldest first; always levelCount entries.
    QList<double> levels() const { return m_levels; }
    /// Replaces all levels.
    void setLevels(const QList<double>& levels);
    /// Drops the oldest level and appends this one as the newest.
    void push(float level);

    /// True while the pill is in its shown state; drives the entrance and exit animation.
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    /// Blue badge when true, red when false.
    bool promptMode() const { return m_promptMode; }
    void setPromptMode(bool promptMode);
    /// True when the pill sits under its anchor, so it grows downward.
    bool placeBelow() const { return m_placeBelow; }
    void setPlaceBelow(bool placeBelow);
    double capsuleWidth() const { return m_capsuleWidth; }
    void setCapsuleWidth(double width);

signals:
    void capsuleWidthChanged();
    void phaseChanged();
    void levelsChanged();
    void visibleChanged();
    void promptModeChanged();
    void placeBelowChanged();

private:
    Phase m_phase;
    QList<double> m_levels = QList<double>(levelCount, 0.0);
    bool m_visible = false;
    bool m_promptMode = false;
    bool m_placeBelow = false;
    double m_capsuleWidth = 200;  // until the view says
};
