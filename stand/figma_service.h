#pragma once

#include "stand_service.h"

// The design tool's REST API as the design overlay calls it:
// GET /figma/v1/images/{file}?ids={node}&format=png (header X-Figma-Token) answers where the
// rendered frame is; GET /figma/render/{file}.png serves it. Files named "not-png" render as a
// text page and "huge" as 50 MB, for the overlay's bad answers.
class FigmaService : public StandService {
public:
    HttpReply handle(const StandRequest& request) override;
    // The frame drawn for every other file: a grid with a marker, 1024 × 768.
    static QByteArray framePng();
};
