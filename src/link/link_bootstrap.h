#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

// The start-up road of the live link: a token when none is held, connect (which starts
// the broker listener) and subscribe. The home screen starts it and shows the outcome;
// a failure is logged and reported here, once.
class LinkBootstrap {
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

private:
    bool skipErrorIfOperational();
};
