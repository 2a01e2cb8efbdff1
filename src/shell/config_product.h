#pragma once

#include "support/config.h"

// The production configuration: the product file chosen at build time and
// compiled in as a resource.
class ConfigProduct : public Config {
public:
    ConfigProduct();
    static QJsonObject readProductFile();
};
