#include "service_connection_health.h"
