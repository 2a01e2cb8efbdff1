#pragma once

#include "brand/design_blocks.h"

// Which fixed values of a preset block to fill in.
enum class PresetValues { defaults, light, dark };

// Sets every text style and colour of the block's preset (not "languages").
void fillPresetBlock(DesignBlockBase& block, PresetValues values);
