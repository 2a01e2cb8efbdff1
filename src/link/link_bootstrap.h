#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <memory>

#include "support/async/async_primitives.h"

// The start-up road of the live link: a token when none is held, connect (which starts
// the broker listener) and subscribe. The shell starts the first run as soon as the services
// exist, so the stored pairing is read and the terminal called while the views load; the
// home screen shows its outcome and runs it again on retry. A failure is logged and
// reported here, once.
class LinkBootstrap : public std::enable_shared_from_this<LinkBootstrap> {
public:
    enum class Outcome {
        linked,
        noPairing,           // the connect dialog must pair the screen first
        alreadyOperational,  // live contexts flow: a failure is not shown
        failed,
    };
    struct Result {
        Outcome outcome = Outcome::linked;
        // For a failure: the error's text, for the alert.
        QString errorText;
    };

    virtual ~LinkBootstrap() = default;
    // Virtual for the brand preview, whose screen has no live link to start.
    virtual QCoro::Task<Result> run();
    // Starts the first run once; later calls do nothing. Held by a shared pointer.
    void start();
    // The first run's outcome, starting it when nobody did.
    QCoro::Task<Result> firstOutcome();

private:
    struct FirstRun {
        AsyncEvent done;
        Result result;
    };
    static QCoro::Task<void> finish(std::shared_ptr<LinkBootstrap> bootstrap,
                                    std::shared_ptr<FirstRun> first);
    bool skipErrorIfOperational();
    std::shared_ptr<FirstRun> _first;
};
