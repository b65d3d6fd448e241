/*
 * Stores what the pill shows. Each setter returns early on an equal value, so its signal fires
 * only on a real change; the controller relies on this for capsuleWidthChanged, which repositions
 * a visible window.
 */
#include "OverlayModel.h"

void OverlayModel::setPhase(const Phase& phase) {
    if (m_phase == phase) {
        return;
    }
    m_phase = phase;
    emit phaseChanged();
}

void OverlayModel::setLevels(const QList<double>& levels) {
    if (m_levels == levels) {
        return;
    }
    m_levels = levels;
    emit levelsChanged();
}

void OverlayModel::push(float level) {
    // Keeps the count fixed: from nine entries mid(1) leaves eight and the append restores nine,
    // the newest last.
    QList<double> levels = m_levels.mid(1);
    levels.append(level);
    setLevels(levels);
}

void OverlayModel::setVisible(bool visible) {
    if (m_visible == visible) {
        return;
    }
    m_visible = visible;
    emit visibleChanged();
}

void OverlayModel::setPromptMode(bool promptMode) {
    if (m_promptMode == promptMode) {
        return;
    }
    m_promptMode = promptMode;
    emit promptModeChanged();
}

void OverlayModel::setCapsuleWidth(double width) {
    // Width comes from the view's layout, so a fuzzy comparison keeps tiny differences from firing
    // a reposition.
    if (qFuzzyCompare(m_capsuleWidth, width)) {
        return;
    }
    m_capsuleWidth = width;
    emit capsuleWidthChanged();
}

void OverlayModel::setPlaceBelow(bool placeBelow) {
    if (m_placeBelow == placeBelow) {
        return;
    }
    m_placeBelow = placeBelow;
    emit placeBelowChanged();
}
