#pragma once

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>

// The debug screen: design preset and theme overrides, the build configuration's source, slow
// requests, the log file and the reset of the pairing.
class DebugScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString currentPreset READ currentPreset NOTIFY changed)
    Q_PROPERTY(QString currentTheme READ currentTheme NOTIFY changed)
    // The chosen pills; "Default" while nothing overrides the build configuration.
    Q_PROPERTY(QString presetPill READ presetPill NOTIFY changed)
    Q_PROPERTY(QString themePill READ themePill NOTIFY changed)
    Q_PROPERTY(bool useDefaultConfig READ useDefaultConfig NOTIFY changed)
    Q_PROPERTY(bool canUseBuiltInConfig READ canUseBuiltInConfig NOTIFY changed)
    Q_PROPERTY(QString configUrl READ configUrl NOTIFY fieldsChanged)
    Q_PROPERTY(QString configSecret READ configSecret NOTIFY fieldsChanged)
    Q_PROPERTY(bool slowRequests READ slowRequests NOTIFY changed)
    Q_PROPERTY(QString slowRequestsUrl READ slowRequestsUrl NOTIFY fieldsChanged)
    Q_PROPERTY(QString slowRequestsMs READ slowRequestsMs NOTIFY fieldsChanged)
    Q_PROPERTY(bool logsInFile READ logsInFile NOTIFY changed)

public:
    static inline const QString keyDebugUrl = QStringLiteral("ServiceTavlenAdapter.keyDebugUrl");
    static inline const QString keyDebugSecret =
        QStringLiteral("ServiceTavlenAdapter.keyDebugSecret");
    static inline const QString defaultPill = QStringLiteral("Default");

    explicit DebugScreenModel(QObject* parent = nullptr);
    ~DebugScreenModel() override;

    QString currentPreset() const;
    QString currentTheme() const;
    QString presetPill() const;
    QString themePill() const;
    bool useDefaultConfig() const;
    bool canUseBuiltInConfig() const;
    QString configUrl() const { return _configUrl; }
    QString configSecret() const { return _configSecret; }
    bool slowRequests() const;
    QString slowRequestsUrl() const { return _slowRequestsUrl; }
    QString slowRequestsMs() const { return _slowRequestsMs; }
    bool logsInFile() const;

    Q_INVOKABLE void choosePreset(const QString& pill);
    Q_INVOKABLE void chooseTheme(const QString& pill);
    Q_INVOKABLE void setUseDefaultConfig(bool value);
    // Loads a build configuration from a development back end; kept only when it loads.
    Q_INVOKABLE void loadConfig(const QString& url, const QString& secret);
    Q_INVOKABLE void useBuiltInConfig();
    Q_INVOKABLE void setSlowRequests(bool value);
    Q_INVOKABLE void setSlowRequestsUrl(const QString& text);
    Q_INVOKABLE void setSlowRequestsMs(const QString& text);
    Q_INVOKABLE void switchLogsInFile();
    // Forgets the token and the pairing, and asks for a connect code.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void openLogs();

signals:
    void changed();
    void fieldsChanged();
    // The screen closes itself after returning to the packaged configuration.
    void closeRequested();

private:
    QCoro::Task<void> load(QString url, QString secret);
    void fillFields();

    QString _configUrl;
    QString _configSecret;
    QString _slowRequestsUrl;
    QString _slowRequestsMs;
    int _designListener = -1;
};
