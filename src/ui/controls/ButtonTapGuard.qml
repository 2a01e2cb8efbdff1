import QtQml

// Runs a button's tap action at most once at a time. An action that returns a promise
// keeps the guard busy until the promise settles; a failure stays with that promise.
QtObject {
    id: guard

    property bool busy: false

    signal started

    function run(action) {
        if (busy)
            return
        started()
        if (typeof action !== "function")
            return
        const pending = action()
        if (!pending || typeof pending.then !== "function")
            return
        busy = true
        const done = () => {
            guard.busy = false
        }
        pending.then(done, done)
    }
}
