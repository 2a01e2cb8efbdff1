#pragma once

#include <qcoro/qcorotask.h>

class QObject;
class QQmlComponent;
class QQmlEngine;

// Makes the views in short slices of the event loop instead of one long block, so that the
// answers the start-up waits for (the keyring, the terminal) are taken while the views are
// still being made, and the order can show in the first frame.
namespace SlicedCreation {

// Installs the engine's incubation controller; before the first object is made.
void install(QQmlEngine& engine);

// The loaded component's object once every slice of it is made, or null when it failed
// (its errors logged).
QCoro::Task<QObject*> create(QQmlComponent& component);

}  // namespace SlicedCreation
