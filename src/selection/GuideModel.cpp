/*
 * Holds the guide's step and flags, and derives from them the card's title, lines, link and
 * whether the path is drawn and coached. Setters whose field feeds a derived value run their
 * change through updating, which compares showsPath, coaching and link before and after and emits
 * only the signals whose value moved. Title, lines and showsTile notify through stepChanged
 * instead. dragStarted and dragEnded are the view's entry points for the icon drag and reuse the
 * same setters.
 */
#include "GuideModel.h"

#include "platform/DesktopWording.h"

namespace {

// Every string the card shows goes through here, so all wording is adapted in one place.
QString adapted(const char* text) {
    return DesktopWording::adapt(QString::fromUtf8(text));
}

}  // namespace

template <typename Change>
void GuideModel::updating(Change change) {
    // The snapshots must be taken before the change runs; without them a setter such as setVisible
    // could flip showsPath or coaching without their signals firing.
    const bool showedPath = showsPath();
    const bool wasCoaching = coaching();
    const QString oldLink = link();
    change();
    if (showsPath() != showedPath) {
        emit showsPathChanged();
    }
    if (coaching() != wasCoaching) {
        emit coachingChanged();
    }
    if (link() != oldLink) {
        emit linkChanged();
    }
}

void GuideModel::setStep(Step step) {
    if (m_step == step) {
        return;
    }
    // For example, moving from drag to confirm while visible turns showsPath and coaching off and
    // the link to "Didn't work?", so all three signals follow stepChanged.
    updating([&] {
        m_step = step;
        emit stepChanged();
    });
}

void GuideModel::setVisible(bool visible) {
    if (m_visible == visible) {
        return;
    }
    updating([&] {
        m_visible = visible;
        emit visibleChanged();
    });
}

void GuideModel::setDragging(bool dragging) {
    if (m_isDragging == dragging) {
        return;
    }
    updating([&] {
        m_isDragging = dragging;
        emit isDraggingChanged();
    });
}

void GuideModel::setHovering(bool hovering) {
    if (m_isHovering == hovering) {
        return;
    }
    updating([&] {
        m_isHovering = hovering;
        emit isHoveringChanged();
    });
}

void GuideModel::setOfferReset(bool offerReset) {
    if (m_offerReset == offerReset) {
        return;
    }
    updating([&] {
        m_offerReset = offerReset;
        emit offerResetChanged();
    });
}

void GuideModel::setTileFrame(const QRectF& frame) {
    if (m_tileFrame == frame) {
        return;
    }
    // Tile frame and route feed none of the derived values, so these setters skip updating.
    m_tileFrame = frame;
    emit tileFrameChanged();
}

void GuideModel::setRoute(const CoachRoute& route) {
    if (m_route == route) {
        return;
    }
    m_route = route;
    emit routeChanged();
}

bool GuideModel::showsPath() const {
    return m_visible && showsTile();
}

bool GuideModel::coaching() const {
    return showsPath() && !m_isDragging && !m_isHovering;
}

QString GuideModel::title() const {
    switch (m_step) {
        case Step::drag:
        case Step::cleared:
            return adapted("Drag the Voxlin icon up into the list");
        case Step::missed:
            return adapted("Let go over the list of apps");
        case Step::confirm:
            return adapted("Almost there");
        case Step::ready:
            return adapted("Voxlin is ready");
    }
    // Reached only for a value outside the enum; the card then shows no title.
    return {};
}

QStringList GuideModel::lines() const {
    switch (m_step) {
        case Step::drag:
            return {adapted("Hold it, move it onto the list, and let go."),
                    adapted("Already listed? Turn on its switch.")};
        case Step::missed:
            return {adapted("Drag the icon higher, onto the list above.")};
        case Step::confirm:
            return {adapted("If macOS asks, confirm it. Then turn on Voxlin's switch.")};
        case Step::cleared:
            return {adapted("The old entry is gone. Now add Voxlin again.")};
        case Step::ready:
            return {adapted("Hold Option anywhere and start talking.")};
    }
    return {};
}

// The confirm link takes precedence: in confirm with offerReset set, this still returns "Didn't
// work?", and showsTile is false there anyway.
QString GuideModel::link() const {
    if (m_step == Step::confirm) {
        return adapted("Didn't work?");
    }
    if (showsTile() && m_offerReset) {
        return adapted("Already on but not working?");
    }
    return {};
}

bool GuideModel::showsTile() const {
    return m_step == Step::drag || m_step == Step::missed || m_step == Step::cleared;
}

void GuideModel::dragStarted() {
    setDragging(true);
    emit dragBegan();
}

void GuideModel::dragEnded(bool accepted) {
    // Dragging and hovering are cleared before the step is chosen, so after a miss, which still
    // shows the path, coaching turns back on; dragFinished is emitted last, when the model is
    // already in its final state.
    setDragging(false);
    setHovering(false);
    setStep(accepted ? Step::confirm : Step::missed);
    emit dragFinished(accepted);
}
