import QtQuick
import QtQuick.Controls
import Voxlin.Ui

// Our sign-in-or-sign-up form over the sign-in flow: e-mail and password, a code by e-mail,
// or a new account, then the e-mailed code. It cannot be dismissed; signing in is the way on.
Column {
    id: view
    property var flow: null

    readonly property int mode: flow ? flow.mode : SignInFlow.Password
    readonly property int step: flow ? flow.step : SignInFlow.Credentials
    readonly property bool busy: flow ? flow.busy : false
    readonly property string errorText: flow ? flow.errorText : ""
    readonly property bool signingUp: mode === SignInFlow.SignUp
    readonly property bool needsPassword: mode !== SignInFlow.EmailCode
    readonly property bool canContinue: !busy && (step === SignInFlow.Code
        ? code.text.trim() !== ""
        : email.text.trim() !== "" && (!needsPassword || password.text !== ""))

    function submit() {
        if (!canContinue)
            return
        if (step === SignInFlow.Code)
            flow.submitCode(code.text.trim())
        else
            flow.submitCredentials(email.text.trim(), needsPassword ? password.text : "",
                                   firstName.text.trim(), lastName.text.trim())
    }
    function setMode(mode) {
        if (flow)
            flow.mode = mode
    }

    spacing: 18

    // A new step starts with its first field focused; the password never outlives a step.
    onStepChanged: {
        password.text = ""
        code.text = ""
        focusFirst()
    }
    onModeChanged: focusFirst()
    function focusFirst() {
        if (step === SignInFlow.Code)
            code.field.forceActiveFocus()
        else if (signingUp)
            firstName.field.forceActiveFocus()
        else
            email.field.forceActiveFocus()
    }
    Component.onCompleted: focusFirst()

    Column {
        width: parent.width
        spacing: Theme.spacingS
        Text {
            objectName: "signInTitle"
            width: parent.width
            text: view.step === SignInFlow.Code ? "Check your e-mail"
                : view.signingUp ? "Create your account" : "Sign in to Voxlin"
            wrapMode: Text.WordWrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontTitle2
            font.weight: Font.Bold
            color: Theme.primary
        }
        Text {
            width: parent.width
            text: view.step === SignInFlow.Code
                ? "Enter the code we sent to "
                  + (email.text.trim() !== "" ? email.text.trim() : "your e-mail address") + "."
                : view.signingUp ? "Start dictating in any app in a minute."
                : "Welcome back. Use your e-mail address to continue."
            wrapMode: Text.WordWrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            color: Theme.secondary
        }
    }

    // The credentials.
    Column {
        width: parent.width
        spacing: Theme.spacingXL
        visible: view.step !== SignInFlow.Code && view.step !== SignInFlow.Done

        Row {
            width: parent.width
            spacing: Theme.spacingXL
            visible: view.signingUp
            SignInField {
                id: firstName
                width: (parent.width - Theme.spacingXL) / 2
                label: "First name"
                placeholder: "Optional"
                busy: view.busy
                onAccepted: view.submit()
            }
            SignInField {
                id: lastName
                width: (parent.width - Theme.spacingXL) / 2
                label: "Last name"
                placeholder: "Optional"
                busy: view.busy
                onAccepted: view.submit()
            }
        }
        SignInField {
            id: email
            width: parent.width
            label: "E-mail address"
            placeholder: "you@example.com"
            field.inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            busy: view.busy
            onAccepted: view.submit()
        }
        SignInField {
            id: password
            width: parent.width
            visible: view.needsPassword
            label: "Password"
            echoMode: TextInput.Password
            field.inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            busy: view.busy
            onAccepted: view.submit()
        }
    }

    // The e-mailed code.
    SignInField {
        id: code
        width: parent.width
        visible: view.step === SignInFlow.Code
        label: "Verification code"
        field.inputMethodHints: Qt.ImhDigitsOnly
        field.maximumLength: 12
        busy: view.busy
        onAccepted: view.submit()
    }

    Text {
        objectName: "signInError"
        width: parent.width
        visible: text !== ""
        text: view.errorText
        wrapMode: Text.WordWrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontFootnote
        color: Theme.red
    }

    Row {
        id: signingIn
        width: parent.width
        spacing: Theme.spacingL
        visible: view.step === SignInFlow.Done
        OnScreen { id: onScreen; item: signingIn }
        BusyIndicator {
            implicitWidth: 18
            implicitHeight: 18
            // Hidden too: the stock indicator turns while it is visible, running or not.
            visible: onScreen.shown
            running: onScreen.shown
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Signing you in…"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            color: Theme.secondary
        }
    }

    PrimaryButton {
        objectName: "continueButton"
        width: parent.width
        visible: view.step !== SignInFlow.Done
        fullWidth: true
        text: view.busy ? "Please wait…" : "Continue"
        enabled: view.canContinue
        onClicked: view.submit()
    }

    // Other ways in.
    Item {
        width: parent.width
        height: Math.max(left.implicitHeight, right.implicitHeight)
        visible: view.step !== SignInFlow.Done

        SignInLink {
            id: left
            anchors.left: parent.left
            busy: view.busy
            visible: text !== ""
            text: view.step === SignInFlow.Code ? "Back"
                : view.mode === SignInFlow.Password ? "E-mail me a code instead"
                : view.mode === SignInFlow.EmailCode ? "Use a password instead" : ""
            onClicked: view.step === SignInFlow.Code ? view.setMode(view.mode)
                : view.setMode(view.mode === SignInFlow.Password ? SignInFlow.EmailCode
                                                                 : SignInFlow.Password)
        }
        SignInLink {
            id: right
            anchors.right: parent.right
            busy: view.busy
            visible: view.step === SignInFlow.Code
            text: "Send the code again"
            onClicked: view.flow.resendCode()
        }
    }

    Row {
        spacing: 5
        visible: view.step === SignInFlow.Credentials
        Text {
            text: view.signingUp ? "Already have an account?" : "No account yet?"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontFootnote
            color: Theme.secondary
        }
        SignInLink {
            objectName: "switchAccountMode"
            busy: view.busy
            text: view.signingUp ? "Sign in" : "Create one"
            onClicked: view.setMode(view.signingUp ? SignInFlow.Password : SignInFlow.SignUp)
        }
    }
}
