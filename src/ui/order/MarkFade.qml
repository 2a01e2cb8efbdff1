import GuestScreen.Order
import QtQuick

// Fades its target's property from where a change mark made at `markedAt` stands now down
// to 0, so that an item drawn later (scrolled into view, reused) does not start afresh.
NumberAnimation {
    id: fade

    to: 0
    easing.type: Easing.InQuad

    // markedAt 0: no mark, the property is 0 at once.
    function replay(markedAt) {
        fade.stop()
        const age = Marks.ageMs(markedAt)
        const level = age >= Marks.durationMs ? 0 : 1 - age / Marks.durationMs
        fade.target[fade.property] = level
        if (level === 0)
            return
        fade.duration = Marks.durationMs - age
        fade.restart()
    }
}
