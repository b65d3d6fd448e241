import QtQuick
import Voxlin.Ui

Text {
    font.family: Theme.fontFamily
    font.pixelSize: 12
    font.weight: Font.DemiBold
    color: Theme.secondary
    leftPadding: 4
    rightPadding: 4
}
