#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QUrl>
#include <memory>

class EventBusSubscriber;
class QQmlEngine;
class QJSEngine;
class QTemporaryDir;

// The design overlay's settings and its fetched frame for QML. The frame goes to a temporary
// file, so the image element decodes it off the event loop.
class FigmaBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Figma)
    QML_SINGLETON
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(QString url READ url NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QUrl imageSource READ imageSource NOTIFY changed)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY changed)

public:
    FigmaBridge();
    ~FigmaBridge() override;
    static FigmaBridge* create(QQmlEngine*, QJSEngine*) { return new FigmaBridge; }

    bool enabled() const;
    void setEnabled(bool value);
    QString url() const;
    bool loading() const;
    QString errorText() const;
    QUrl imageSource() const { return _imageSource; }
    bool hasImage() const { return !_imageSource.isEmpty(); }

    Q_INVOKABLE void setUrl(const QString& url);

signals:
    void changed();

private:
    void update();

    std::shared_ptr<EventBusSubscriber> _subscription;
    std::unique_ptr<QTemporaryDir> _folder;
    QByteArray _shownBytes;
    QUrl _imageSource;
    int _imageSerial = 0;
};
