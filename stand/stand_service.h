#pragma once

#include "http_exchange.h"

// One back-end service behind a path prefix. Answers are immediate; delays and broken
// answers are the server's business (see FaultRules).
class StandService {
public:
    virtual ~StandService() = default;
    virtual HttpReply handle(const StandRequest& request) = 0;
};
