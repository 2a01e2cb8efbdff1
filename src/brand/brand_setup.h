#pragma once

// Registers the brand services: build configuration, design, display scale, debug switches.
void setupBrandDI();
