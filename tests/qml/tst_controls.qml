import QtQuick
import QtTest
import Mirelo

// The scene is the window's root; a TestCase itself is never visible.
Item {
    id: scene
    width: 1280
    height: 720

TestCase {
    id: testCase
    name: "Controls"
    when: windowShown

    Component { id: lockInput; LockInputWidget { width: 300 } }
    Component { id: normalInput; NormalInputWidget { width: 300; title: "Name" } }
    Component { id: toastHost; ToastHost {} }
    Component { id: dialogContent; Item { objectName: "dialogBody" } }
    Component {
        id: dialogWithButton
        Item {
            property int clicks: 0
            NormalBtn { objectName: "dialogButton"; y: 70; width: 200; height: 40; onClicked: parent.clicks++ }
        }
    }
    Component { id: afterLayout; AfterLayout {} }
    Component { id: frameSpy; SignalSpy { signalName: "frameSwapped" } }
    Component {
        id: buttonOverCard
        Item {
            anchors.fill: parent
            property int cardTaps: 0
            property int buttonClicks: 0
            // A card's own tap handler under a dialog's button, as in the browser's grid.
            Item {
                anchors.fill: parent
                TapHandler { onTapped: parent.parent.cardTaps++ }
            }
            NormalBtn {
                objectName: "overButton"
                x: 100; y: 100; width: 250; height: 40
                onClicked: parent.buttonClicks++
            }
        }
    }

    // A click on a button stops there: the card under a dialog must not open as well.
    function test_buttonTakesItsClick() {
        const scene = createTemporaryObject(buttonOverCard, testCase.parent)
        const button = findChild(scene, "overButton")
        mouseClick(button)
        compare(scene.buttonClicks, 1)
        compare(scene.cardTaps, 0)
        mouseClick(scene, 10, 10)
        compare(scene.cardTaps, 1)
    }

    function test_afterLayoutFiresOnceAfterTheFirstFrame() {
        const hook = createTemporaryObject(afterLayout, scene)
        let calls = 0
        hook.afterFirstLayout.connect(() => calls++)
        compare(calls, 0)
        tryCompare(hook, "done", true)
        // Two more frames shown, and still the one call.
        const window = scene.Window.window
        const frames = createTemporaryObject(frameSpy, testCase, { target: window })
        for (let shown = 1; shown <= 2; ++shown) {
            window.update()
            tryVerify(() => frames.count >= shown)
        }
        compare(calls, 1)
    }

    function test_lockFieldTakesFourHiddenCharacters() {
        const field = createTemporaryObject(lockInput, scene)
        field.forceActiveFocus()
        keyClick(Qt.Key_1); keyClick(Qt.Key_2); keyClick(Qt.Key_3); keyClick(Qt.Key_4); keyClick(Qt.Key_5)
        compare(field.text, "1234")
        compare(field.displayText, "••••")
        compare(field.background.border.color, Qt.color("white"))
        field.valid = false
        compare(field.background.border.color, AppColors.red)

        let submitted = ""
        field.submitted.connect((text) => submitted = text)
        keyClick(Qt.Key_Return)
        compare(submitted, "1234")
        verify(!field.activeFocus)
    }

    function test_inputShowsValidityAndHidesText() {
        const input = createTemporaryObject(normalInput, scene)
        let changes = []
        input.changed.connect((text) => changes.push(text))
        input.field.forceActiveFocus()
        keyClick(Qt.Key_A); keyClick(Qt.Key_B)
        compare(changes, ["a", "ab"])
        compare(input.field.displayText, "ab")
        compare(input.field.background.border.color, Qt.rgba(1, 1, 1, 0.3))
        input.valid = false
        compare(input.field.background.border.color, AppColors.amber)
        input.hiddenText = true
        compare(input.field.displayText, "••")
    }

    function test_toastSizeAndPlacement_data() {
        return [
            { tag: "defaults", width: undefined, padding: undefined, expectedWidth: 300, fromBottom: 720 / 2 - 30 },
            { tag: "given width and padding", width: 500, padding: 40, expectedWidth: 500, fromBottom: 40 },
        ]
    }

    function test_toastSizeAndPlacement(data) {
        const host = createTemporaryObject(toastHost, scene)
        const toast = findChild(host, "toast")
        Ui.showToast("Saved", data.width, data.padding)
        verify(toast.visible)
        compare(findChild(host, "toastText").text, "Saved")
        compare(toast.width, data.expectedWidth)
        compare(toast.x, (1280 - data.expectedWidth) / 2)
        compare(toast.y + toast.height, 720 - data.fromBottom)
        tryCompare(toast, "visible", false, 2000) // gone after a second
    }

    SignalSpy { id: closedSpy; signalName: "closed" }

    function openAndWatch(dialog) {
        tryCompare(dialog, "opened", true)
        closedSpy.clear()
        closedSpy.target = dialog
        return dialog
    }

    function test_dialogsCloseOnEscapeAndOutsideClick() {
        let dialog = openAndWatch(Ui.openDialog(scene, {
            look: AppDialog.Titled, content: dialogContent, title: "Title", dialogWidth: 300, dialogHeight: 200,
            contentPadding: Qt.rect(15, 30, 15, 20)
        }))
        compare(dialog.width, 300)
        compare(dialog.height, 200)
        keyClick(Qt.Key_Escape)
        closedSpy.wait()

        dialog = openAndWatch(Ui.openDialog(scene, {
            look: AppDialog.TitleBar, content: dialogContent, title: "Title", dialogHeight: 250
        }))
        compare(dialog.width, 400)
        mouseClick(scene, 10, 10) // outside the box
        closedSpy.wait()

        dialog = openAndWatch(Ui.openDialog(scene, {
            look: AppDialog.TitleBar, content: dialogContent, title: "Title", dialogHeight: 250
        }))
        mouseClick(findChild(dialog.contentItem, "closeButton"))
        closedSpy.wait()
    }

    // Where each look puts its content, in the dialog's own coordinates.
    function test_dialogLooksPlaceTheContent_data() {
        return [
            { tag: "plain", properties: { look: AppDialog.Plain, dialogWidth: 300, dialogHeight: 300,
                                          boxColor: "#212121", contentPadding: Qt.rect(20, 20, 20, 20) },
              body: Qt.rect(20, 20, 260, 260), background: "#212121" },
            { tag: "titled", properties: { look: AppDialog.Titled, title: "Title", dialogWidth: 550, dialogHeight: 330,
                                           contentPadding: Qt.rect(15, 30, 15, 20) },
              body: Qt.rect(15, 81.5, 520, 228.5), background: AppColors.darkGrey },
            { tag: "title bar", properties: { look: AppDialog.TitleBar, title: "Title", dialogHeight: 250 },
              body: Qt.rect(5, 40, 390, 195), background: "#ffffff" },
        ]
    }

    function test_dialogLooksPlaceTheContent(data) {
        const properties = Object.assign({ content: dialogContent }, data.properties)
        const dialog = openAndWatch(Ui.openDialog(scene, properties))
        const body = findChild(dialog.contentItem, "dialogBody")
        verify(body)
        const corner = body.mapToItem(dialog.background, 0, 0)
        compare(Qt.rect(corner.x, corner.y, body.width, body.height), data.body)
        verify(Qt.colorEqual(dialog.background.color, data.background))
        dialog.close()
        closedSpy.wait()
    }

    Component { id: hostComponent; ComponentHost { width: 200; height: 100 } }

    // The hosted item follows the host's size, is made again for another component, and goes while inactive.
    function test_componentHostSizesAndReplaces() {
        const host = createTemporaryObject(hostComponent, scene, { sourceComponent: dialogContent })
        verify(host.item)
        compare(host.item.objectName, "dialogBody")
        compare(host.item.width, 200)
        host.height = 300
        compare(host.item.height, 300)
        let loaded = 0
        host.loaded.connect(() => loaded++)
        host.sourceComponent = dialogWithButton
        compare(loaded, 1)
        verify(findChild(host.item, "dialogButton"))
        compare(host.item.height, 300)
        host.active = false
        compare(host.item, null)
        host.active = true
        verify(host.item)
        compare(loaded, 2)
    }

    // A toast that shows over a dialog leaves the dialog's buttons working.
    function test_dialogTakesClicksUnderAToast() {
        createTemporaryObject(toastHost, scene)
        const dialog = openAndWatch(Ui.openDialog(scene, {
            look: AppDialog.TitleBar, content: dialogWithButton, title: "Title", dialogHeight: 250
        }))
        Ui.showToast("Saved")
        const button = findChild(dialog.contentItem, "dialogButton")
        const toast = findChild(scene, "toast")
        const under = button.mapToItem(toast, button.width / 2, button.height / 2)
        verify(toast.contains(under)) // the click lands where the toast lies
        mouseClick(button)
        compare(button.parent.clicks, 1)
        verify(dialog.opened)
        dialog.close()
    }

    function test_timeTexts_data() {
        return [
            { tag: "59 s", seconds: 59, text: "00 : 59" },
            { tag: "125 s", seconds: 125, text: "02 : 05" },
            { tag: "one hour", seconds: 3600, text: "01 : 00 : 00" },
            { tag: "3725 s", seconds: 3725, text: "01 : 02 : 05" },
            { tag: "a day", seconds: 86399, text: "23 : 59 : 59" },
        ]
    }

    function test_timeTexts(data) {
        compare(Util.getTimeStrFromSeconds(data.seconds), data.text)
    }

    // Three rows, five, and twelve (capped).
    function test_trackDialogHeight_data() {
        return [
            { tag: "three rows", rows: 3, height: 350 },
            { tag: "five rows", rows: 5, height: 450 },
            { tag: "tall menu is capped", rows: 12, height: 600 },
        ]
    }

    function test_trackDialogHeight(data) {
        compare(Ui.trackDialogHeight(data.rows), data.height)
    }

    function test_wordsFallBackToDefaults() {
        compare(Ui.text("no_such_word_key", "Default text"), "Default text")
        compare(Util.decodeBase64("SGVsbG8gd29ybGQ="), "Hello world")
        compare(Util.decodeBase64("not base64!"), "")
    }
}
}
