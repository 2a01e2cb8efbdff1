#pragma once

#include <QHash>
#include <QStringList>

#include "stand_service.h"

// Pictures the scenario's contexts point at, drawn by the stand itself (no text, so no
// fonts are needed): GET /images/{name}.png. Any name starting "broken-" answers a PNG
// that does not decode.
class ImagesService : public StandService {
public:
    HttpReply handle(const StandRequest& request) override;

    static QStringList names();
    // PNG bytes of a known picture, else empty.
    static QByteArray png(const QString& name);

private:
    QHash<QString, QByteArray> _drawn;
};
