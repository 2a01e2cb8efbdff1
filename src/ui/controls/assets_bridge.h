#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QQmlEngine;
class QJSEngine;
class DesignWatch;

// What the progress indicator draws for a design's "preloader_file".
struct PreloaderPicture {
    QString kind;  // "grid", "raster", "vector" or "none" (named but not packaged)
    QString url;   // "qrc:/assets/images/<file>" for raster and vector
    bool operator==(const PreloaderPicture&) const = default;
};

// Packaged brand assets for QML: what exists, and the pictures the effective design names
// (the preloader, the avatar and dish placeholders, the promo placeholder).
class AssetsBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Assets)
    QML_SINGLETON
    Q_PROPERTY(QString preloaderKind READ preloaderKind NOTIFY changed)
    Q_PROPERTY(QString preloaderUrl READ preloaderUrl NOTIFY changed)
    Q_PROPERTY(QString profilePlaceholderUrl READ profilePlaceholderUrl NOTIFY changed)
    Q_PROPERTY(QString dishPlaceholderUrl READ dishPlaceholderUrl NOTIFY changed)

public:
    explicit AssetsBridge(QObject* parent = nullptr);
    ~AssetsBridge() override;
    static AssetsBridge* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    Q_INVOKABLE bool exists(const QString& pathOrName) const;
    QString preloaderKind() const { return preloaderPicture().kind; }
    QString preloaderUrl() const { return preloaderPicture().url; }
    // The brand's avatar picture, only when the design names one; "" for our drawn one.
    QString profilePlaceholderUrl() const;
    // The brand's dish picture when the design names a packaged one, else "".
    QString dishPlaceholderUrl() const;
    // The active preset's promo placeholder, as a qrc: URL.
    Q_INVOKABLE QString designedAsset() const;

    // "assets/images/" + the part of a design's file value after the last "/".
    static QString imageAssetPath(const QString& designValue);
    // The packaged picture a design value names as a qrc: URL, "" when it is not packaged.
    QString packagedImageUrl(const QString& designValue) const;
    static PreloaderPicture preloaderPicture(const QString& designValue,
                                             const std::function<bool(const QString&)>& exists);
    PreloaderPicture preloaderPicture() const;

signals:
    void changed();

private:
    std::unique_ptr<DesignWatch> _watch;
};
