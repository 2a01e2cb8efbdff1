#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT/SIGTERM and, when asked, the end of standard input into one signal on
// the event loop, so the stand shuts down through QCoreApplication::quit.
class ProcessWatch : public QObject {
    Q_OBJECT

public:
    explicit ProcessWatch(QObject* parent = nullptr);
    ~ProcessWatch() override;

    bool watchSignals();
    void watchStdinEof();

signals:
    void quitRequested(const QString& reason);

private:
    void readSignal();
    void readStdin();

    QSocketNotifier* _signals = nullptr;
    QSocketNotifier* _stdin = nullptr;
};
