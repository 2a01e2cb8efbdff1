#pragma once

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>

class QNetworkReply;

// A picture scaled to cover its whole box (the overflow cut as `alignment` says, evenly by
// default), in a rectangle with rounded corners or an ellipse. Remote pictures load through the QML
// engine's network manager, so they share its disk cache; packaged and local files load from disk.
// Decoded off the event loop at the size its box shows it (a photo in a small circle keeps no
// full-size copy) and drawn on the CPU into a texture, so it shows with every scene graph
// back end.
class CoverPictureItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(CoverPicture)
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool ellipse READ ellipse WRITE setEllipse NOTIFY shapeChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY shapeChanged)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment NOTIFY shapeChanged)
    // The pixels kept: the part of the picture its box shows, at the size drawn.
    Q_PROPERTY(QSize decodedSize READ decodedSize NOTIFY decodedSizeChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit CoverPictureItem(QQuickItem* parent = nullptr);
    ~CoverPictureItem() override;

    QUrl source() const { return _source; }
    void setSource(const QUrl& source);
    bool ellipse() const { return _ellipse; }
    void setEllipse(bool ellipse);
    qreal radius() const { return _radius; }
    void setRadius(qreal radius);
    Qt::Alignment alignment() const { return _alignment; }
    void setAlignment(Qt::Alignment alignment);
    QSize decodedSize() const { return _image.size(); }
    Status status() const { return _status; }

    static constexpr qint64 maximumDownloadBytes = 32 * 1024 * 1024;

    // The part of a picture of `imageSize` that covers a box of `boxSize`: the largest
    // rectangle of the box's proportions, placed as `alignment` says.
    static QRectF coverSourceRect(QSizeF imageSize, QSizeF boxSize,
                                  Qt::Alignment alignment = Qt::AlignCenter);
    // Whether a box of `boxPixels` wants the kept picture decoded again: it was decoded for a
    // smaller box or one of other proportions (only the part that box showed was kept), or
    // is far larger than the box needs.
    static bool wantsNewDecode(QSize kept, QSize decodedFor, QSize boxPixels);

signals:
    void sourceChanged();
    void shapeChanged();
    void statusChanged();
    void decodedSizeChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    // `keepShown`: the picture shown stays until the new one is decoded.
    void load(bool keepShown = false);
    void loadRemote(QSize boxPixels);
    void decodeLater(QByteArray bytes, QSize boxPixels);
    void finish(quint64 generation, const QImage& image, QSize decodedFor);
    QSize boxPixels() const;
    void setStatus(Status status);
    void cancelDownload();
    QImage render(const QSize& pixelSize) const;

    QUrl _source;
    bool _ellipse = false;
    qreal _radius = 0;
    Qt::Alignment _alignment = Qt::AlignCenter;
    Status _status = Null;
    QImage _image;
    // The box the picture was decoded for; empty: at its own size.
    QSize _decodedFor;
    bool _dirty = true;
    // Each load has its own number: a result for an earlier source is dropped.
    quint64 _generation = 0;
    QPointer<QNetworkReply> _reply;
};
