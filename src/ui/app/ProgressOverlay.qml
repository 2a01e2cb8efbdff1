import GuestScreen.Controls
import QtQuick

// The progress overlay of the running requests, over the screen and its dialogs. Takes
// every press from the moment it is asked for, while it is still fading in.
AppProgressDialog {
    objectName: "progressOverlay"

    shown: Navigation.progressVisible
    visible: shown || opacity > 0
    focus: shown

    // The system back action cancels the oldest cancelable request.
    Keys.onEscapePressed: Navigation.cancelProgress()
    Keys.onBackPressed: Navigation.cancelProgress()
}
