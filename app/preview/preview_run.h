#pragma once

#include "preview_options.h"

// Draws every sample picture in every asked preset, theme and size into the output
// folder, with the contact sheet and the contrast list; returns the exit code.
int runPreview(const PreviewOptions& options);
