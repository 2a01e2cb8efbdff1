#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <memory>

class QQmlEngine;
class QJSEngine;
class DesignWatch;

// The UI texts for QML: translated, with the brand's overrides and case rule.
class TextsBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Texts)
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    explicit TextsBridge(QObject* parent = nullptr);
    ~TextsBridge() override;
    static TextsBridge* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    Q_INVOKABLE QString text(const QString& key) const;
    // text(key), upper-cased when the brand's default is upper case.
    Q_INVOKABLE QString caps(const QString& key) const;
    // Any text (a product name, …) under the brand's case rule.
    Q_INVOKABLE QString capsText(const QString& text) const;
    // The form of key + "Zero" / "One" / "Two" / "Few" / "Many" / "Other" that fits count,
    // e.g. plural("pluralBonus", 5).
    Q_INVOKABLE QString plural(const QString& key, double count) const;

    int revision() const { return _revision; }
    // Texts may have changed (another build configuration): views re-read.
    void bumpRevision();

signals:
    void revisionChanged();

private:
    int _revision = 0;
    std::unique_ptr<DesignWatch> _watch;
};
