#pragma once

#include <QGuiApplication>

// An exception escaping an event handler is reported and the process goes on.
class GuestScreenApplication : public QGuiApplication {
public:
    GuestScreenApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Must run before the application object exists.
    static void prepareEnvironment();
};
