import QtQuick
import Voxlin.Ui

Text {
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontFootnote
    font.weight: Font.DemiBold
    color: Theme.secondary
    leftPadding: Theme.spacingXS
    rightPadding: Theme.spacingXS
}
