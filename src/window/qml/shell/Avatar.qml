import QtQuick
import Voxlin.Ui

// The user's picture in a circle, or the initial on the brand gradient while it loads, when
// it fails and when there is none.
Item {
    id: avatar
    property real size: 28
    property Profile profile: null
    readonly property string imageUrl: profile ? profile.imageUrl : ""
    readonly property bool showsImage: picture.available

    width: size
    height: size

    BrandGradient {
        anchors.fill: parent
        radius: avatar.size / 2
    }
    Text {
        anchors.centerIn: parent
        text: avatar.profile && avatar.profile.initial !== "" ? avatar.profile.initial : "?"
        color: Theme.inverse
        font.family: Theme.fontFamily
        font.pixelSize: Math.round(avatar.size * 0.44)
        font.weight: Font.DemiBold
    }

    // A canvas clips the picture to the circle on every renderer, the software one too.
    Canvas {
        id: picture
        property bool available: false
        anchors.fill: parent
        visible: available
        onImageLoaded: {
            available = isImageLoaded(avatar.imageUrl) && !isImageError(avatar.imageUrl)
            requestPaint()
        }
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            if (!available)
                return
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, width / 2, 0, 2 * Math.PI)
            ctx.clip()
            // Scaled to fill: the shorter side meets the circle.
            const image = ctx.createImageData(avatar.imageUrl)
            const w = image.width, h = image.height
            const scale = Math.max(width / w, height / h)
            ctx.drawImage(avatar.imageUrl, (width - w * scale) / 2, (height - h * scale) / 2,
                          w * scale, h * scale)
        }
        function reload() {
            available = false
            if (avatar.imageUrl !== "")
                loadImage(avatar.imageUrl)
            requestPaint()
        }
        Component.onCompleted: reload()
    }
    onImageUrlChanged: picture.reload()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 1
        border.color: Theme.faint
    }
}
