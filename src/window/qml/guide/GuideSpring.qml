import QtQuick

// A damped spring (response in seconds, damping fraction) as an overshooting ease: the same
// peak overshoot and about the time the spring takes to settle within a hundredth.
NumberAnimation {
    property real response: 0.42
    property real dampingFraction: 0.58

    duration: Math.round(4600 * response / (2 * Math.PI * dampingFraction))
    easing.type: Easing.OutBack
    easing.overshoot: {
        const z = Math.min(dampingFraction, 0.999);
        const peak = Math.exp(-Math.PI * z / Math.sqrt(1 - z * z));
        // OutBack with overshoot s peaks at 4 s^3 / (27 (s + 1)^2); solve by bisection.
        let low = 0, high = 10;
        for (let i = 0; i < 40; ++i) {
            const s = (low + high) / 2;
            if (4 * s * s * s / (27 * (s + 1) * (s + 1)) < peak)
                low = s;
            else
                high = s;
        }
        return low;
    }
}
