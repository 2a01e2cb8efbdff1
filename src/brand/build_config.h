#pragma once

#include "brand/design_config.h"

class FirebaseConfig : public JsonSerializableModel {
public:
    GS_JSON_MODEL(FirebaseConfig)
    QString androidPackageName;
    QString iosAppId;
    QString iosBundleId;
    static FirebaseConfig fromJson(const QJsonObject& object);
    OrderedJson toJson() const override;
};

// The brand's general section; only "config" has behaviour here, the rest is carried.
class GeneralConfig : public JsonSerializableModel {
public:
    GS_JSON_MODEL(GeneralConfig)
    QString title;
    QString slug;
    QString icon;
    QString iconBackgroundColor;
    QString appstoreAppId;
    QString googlePlayAppId;
    QString appGalleryAppId;
    QString intercomAppId;
    QString intercomIosApiKey;
    QString intercomAndroidApiKey;
    QString deepLinkSchema;
    QString vendorVersion;
    QString miniappAuthUrl;
    DesignConfig config;
    std::optional<FirebaseConfig> firebaseConfig;
    std::optional<QString> googleServicesConfig;
    std::optional<QString> googleServiceInfo;
    std::optional<QString> agconnectServices;

    static GeneralConfig fromJson(const QJsonObject& object);
    OrderedJson toJson() const override;
};

class Brand : public JsonSerializableModel {
public:
    GS_JSON_MODEL(Brand)
    QString name;
    QString companyName;
    QString slug;
    DesignConfig config;
    static Brand fromJson(const QJsonObject& object);
    OrderedJson toJson() const override;
};

class Localization : public JsonSerializableModel {
public:
    GS_JSON_MODEL(Localization)
    QString name;
    QString serverUrl = QStringLiteral("/");  // always ends with "/"
    DesignConfig config;
    QStringList associatedDomains;
    QList<Brand> brands;
    static Localization fromJson(const QJsonObject& object);
    OrderedJson toJson() const override;
};

// The brand build configuration: design, localisations and UI text overrides.
class BuildConfig : public JsonSerializableModel {
public:
    GS_JSON_MODEL(BuildConfig)
    GeneralConfig generalConfig;
    QList<Localization> localizations;
    QJsonObject textsModel;

    // Throws JsonReadError on a value of the wrong kind, at any depth.
    static BuildConfig fromJson(const QJsonObject& object);
    OrderedJson toJson() const override;

    // The override for a text key: a text, or the "ru" entry of a language object;
    // none for null or a missing key. Throws JsonReadError for any other kind.
    std::optional<QString> getTranslate(const QString& key) const;
};
