/*
 * Gives the shared registry one factory for each brand service; the factories capture nothing and
 * pass no constructor arguments, so no service is handed another one through its constructor here.
 */
#include "brand/brand_setup.h"

#include "brand/service_display_scale.h"
#include "brand/service_tavlen_build_config.h"
#include "brand/service_tavlen_design.h"
#include "support/di/registry.h"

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
