import QtQuick

// A yellow warning triangle with an exclamation mark.
Canvas {
    width: 13
    height: 12
    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        ctx.fillStyle = "#ffcc00";
        ctx.beginPath();
        ctx.moveTo(width / 2, 0);
        ctx.lineTo(width, height);
        ctx.lineTo(0, height);
        ctx.closePath();
        ctx.fill();
        ctx.fillStyle = "black";
        ctx.fillRect(width / 2 - 0.75, 3.5, 1.5, 4.5);
        ctx.fillRect(width / 2 - 0.75, 9, 1.5, 1.5);
    }
}
