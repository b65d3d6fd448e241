import QtQuick
import Voxlin.Ui
import Voxlin.Motion

// A number animation that moves like a damped spring of the given response and damping
// fraction, over the time the spring takes to settle.
NumberAnimation {
    property real response: 0.3
    property real dampingFraction: 0.85

    duration: Motion.springDuration(response, dampingFraction)
    easing.type: Easing.BezierSpline
    easing.bezierCurve: Motion.springCurve(response, dampingFraction)
}
