/*
 * Wakes waiting coroutines through the application's event loop, never inside the set() or
 * unlock() that releases them.
 */
#include "support/async/async_primitives.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

QThreadPool* newLastingPool(int maxThreads) {
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(maxThreads);
    return pool;
}

void resumeLater(std::coroutine_handle<> handle) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

void AsyncEvent::set() {
    if (_set) return;
    _set = true;
    for (auto handle : std::exchange(_waiters, {})) resumeLater(handle);
}

void AsyncMutex::unlock() {
    if (_waiters.empty()) {
        _locked = false;
        return;
    }
    // _locked stays true through the handover, so a lock() called before this waiter resumes
    // queues up instead of overtaking it.
    auto next = _waiters.front();
    _waiters.pop_front();
    resumeLater(next);
}
