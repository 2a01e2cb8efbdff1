#include "standard_streams.h"

#include <csignal>

void prepareStandardStreams() {
    // Answers to a screen that has gone fail to write; the requests still asked are made.
    std::signal(SIGPIPE, SIG_IGN);
}
