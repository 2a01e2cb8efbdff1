import GuestScreen.Controls
import QtQuick

// An endless row of pages, one on screen at a time, turning by itself with a short slide.
// It turns only while it is shown, and the next turn comes a whole interval after the last
// change of page. A single page stands still. When the pages are rebuilt (a new context)
// it stays on the page number it was on.
Item {
    id: carousel

    property alias model: view.model
    property alias delegate: view.delegate
    property int turnIntervalMs: 6000
    property int turnDurationMs: 500
    // The page that turns in next sleeps until its turn: then it wakes, and the slide starts
    // once its pictures are ready, or after this long at most. Waking and sliding are drawn
    // as one movement; between turns nothing is drawn and only the page shown is held.
    property int wakeLeadMs: 1500
    // Whether the page after the one on screen is awake.
    readonly property bool nextAwake: preparing.woken

    readonly property int count: view.count
    // The page drawn, following the slide: it changes once a turn is past its middle.
    readonly property int currentIndex: PageIndicatorStyle.indexAt(position, count, keptIndex)
    readonly property real position: count > 0 ? (count - view.offset) % count : 0
    // Between two pages.
    readonly property bool turning: Math.abs(view.offset - Math.round(view.offset)) > 0.001
    property int keptIndex: 0

    function turn() {
        view.incrementCurrentIndex();
    }

    // Whether a page is on screen (the two a slide shows, from the moment a turn is asked
    // for to its end) or the next to come, once its turn has come: any other page may let
    // go of what it holds (its pictures) until then.
    function wanted(index: int): bool {
        if (count <= 2)
            return true;
        const target = view.currentIndex;
        return index === target || (nextAwake && index === (target + 1) % count) || index === Math.floor(position) % count || index === Math.ceil(position) % count;
    }

    clip: true

    PathView {
        id: view
        objectName: "pageCarouselView"

        anchors.fill: parent
        interactive: count > 1
        snapMode: PathView.SnapOneItem
        highlightRangeMode: PathView.StrictlyEnforceRange
        // Only the page on screen and its two neighbours are built: fifty promotions cost
        // no more than three.
        readonly property int slots: Math.min(Math.max(count, 1), 3)

        pathItemCount: count > slots ? slots : -1
        // The page on screen sits one page along a path that starts half a page to the left,
        // so the page before it slides out to the left.
        preferredHighlightBegin: count > 1 ? 1 / slots : 0
        preferredHighlightEnd: preferredHighlightBegin
        highlightMoveDuration: carousel.turnDurationMs

        path: Path {
            startX: view.count > 1 ? -view.width / 2 : view.width / 2
            startY: view.height / 2

            PathLine {
                x: (view.count > 1 ? -view.width / 2 : view.width / 2) + view.slots * view.width
                y: view.height / 2
            }
        }

        onCurrentIndexChanged: {
            if (!restore.pending)
                carousel.keptIndex = currentIndex;
            if (turnTimer.running)
                turnTimer.restart();
            preparing.sleepAgain();
        }
        onCountChanged: restore.later()
        onModelChanged: restore.later()
    }

    // A rebuilt model starts the view at its first page; put back the page it was on once
    // the view has taken the new pages in.
    Timer {
        id: restore

        property bool pending: false

        function later() {
            pending = true;
            restart();
        }

        interval: 0
        onTriggered: {
            if (view.count > 0) {
                const index = carousel.keptIndex % view.count;
                view.positionViewAtIndex(index, PathView.Beginning);
                view.currentIndex = index;
            }
            pending = false;
        }
    }

    Timer {
        id: turnTimer
        interval: carousel.turnIntervalMs
        repeat: true
        running: carousel.visible && carousel.count > 1
        onTriggered: carousel.count > 2 ? preparing.wake() : carousel.turn()
    }

    // Checks the woken page until its pictures are ready, then turns.
    Timer {
        id: preparing

        property bool woken: false
        property real wokenAt: 0

        function wake() {
            woken = true;
            wokenAt = Date.now();
            restart();
        }
        function sleepAgain() {
            woken = false;
            stop();
        }

        interval: 40
        repeat: true
        onTriggered: {
            if (!turnTimer.running) {
                sleepAgain();
                return;
            }
            const next = view.itemAtIndex((view.currentIndex + 1) % carousel.count);
            if (PictureReadiness.settled(next) || Date.now() - wokenAt >= carousel.wakeLeadMs) {
                stop();
                carousel.turn();
            }
        }
    }
}
