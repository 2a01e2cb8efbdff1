#include "brand_setup.h"

#include "di/registry.h"
#include "service_display_scale.h"
#include "service_tavlen_build_config.h"
#include "service_tavlen_design.h"

void setupBrandDI() {
    di.registerLazySingleton<ServiceTavlenDebug>(
        [] { return std::make_shared<ServiceTavlenDebug>(); });
    di.registerLazySingleton<ServiceTavlenDesign>(
        [] { return std::make_shared<ServiceTavlenDesign>(); });
    di.registerLazySingleton<ServiceTavlenBuildConfig>(
        [] { return std::make_shared<ServiceTavlenBuildConfig>(); });
    di.registerLazySingleton<ServiceDisplayScale>(
        [] { return std::make_shared<ServiceDisplayScale>(); });
}
