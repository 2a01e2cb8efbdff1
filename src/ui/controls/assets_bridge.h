#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <memory>

class QQmlEngine;
class QJSEngine;
class EventBusSubscriber;

// Packaged brand assets for QML: what exists, the preloader and the promo placeholder.
class AssetsBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Assets)
    QML_SINGLETON
    Q_PROPERTY(QString preloaderUrl READ preloaderUrl NOTIFY changed)

public:
    explicit AssetsBridge(QObject* parent = nullptr);
    ~AssetsBridge() override;
    static AssetsBridge* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    Q_INVOKABLE bool exists(const QString& pathOrName) const;
    // "qrc:/assets/images/<file>" when the brand's preloader is packaged, else "".
    QString preloaderUrl() const;
    // The active preset's promo placeholder, as a qrc: URL.
    Q_INVOKABLE QString designedAsset() const;

signals:
    void changed();

private:
    std::shared_ptr<EventBusSubscriber> _subscription;
};
