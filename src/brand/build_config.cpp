/*
 * Turns the brand build JSON into a tree of typed records and back, and looks up text overrides in
 * it. BuildConfig::fromJson starts the descent: it reads the general section, then the
 * localizations, which in turn read their brands, and each "config" object on the way goes to
 * DesignConfig. A missing plain text becomes an empty string, while a few members stay unset so
 * that writing can leave their keys out. The key names are spelled out in both fromJson and
 * toJson, so a key renamed in one must be renamed in the other.
 */
#include "brand/build_config.h"

#include <QJsonArray>

using namespace DesignValues;

namespace {
// Folds a missing text into an empty one. The difference is lost from then on: toJson writes ""
// for a key that the input did not have.
QString text(const QJsonObject& object, const char* key) {
    return readText(object, QString::fromLatin1(key)).value_or(QString());
}

// A missing "config" gives a default DesignConfig instead of none, so the owner's toJson writes a
// "config" key even if the input had none.
DesignConfig design(const QJsonObject& object) {
    const auto config = readObject(object, QStringLiteral("config"));
    return config ? DesignConfig::fromJson(*config) : DesignConfig();
}

// Reads a list of records in array order. A missing array counts as an empty list, but one element
// of the wrong kind ends the whole read instead of being skipped.
template <class R>
QList<R> records(const QJsonObject& object, const QString& key) {
    QList<R> result;
    const auto array = readArray(object, key);
    if (!array) return result;
    for (qsizetype i = 0; i < array->size(); ++i) {
        // The index in the error path counts from 0: a text as the second element of "brands" is
        // reported as "brands[1]".
        if (!array->at(i).isObject()) fail(key + QStringLiteral("[%1]").arg(i), "an object");
        result.append(R::fromJson(array->at(i).toObject()));
    }
    return result;
}
}  // namespace

FirebaseConfig FirebaseConfig::fromJson(const QJsonObject& object) {
    FirebaseConfig result;
    result.androidPackageName = text(object, "android_package_name");
    result.iosAppId = text(object, "ios_app_id");
    result.iosBundleId = text(object, "ios_bundle_id");
    return result;
}

OrderedJson FirebaseConfig::toJson() const {
    return OrderedJson::object({{"android_package_name", androidPackageName},
                                {"ios_app_id", iosAppId},
                                {"ios_bundle_id", iosBundleId}});
}

GeneralConfig GeneralConfig::fromJson(const QJsonObject& object) {
    GeneralConfig result;
    result.title = text(object, "title");
    result.slug = text(object, "slug");
    result.icon = text(object, "icon");
    result.iconBackgroundColor = text(object, "icon_background_color");
    result.appstoreAppId = text(object, "appstore_app_id");
    result.googlePlayAppId = text(object, "google_play_app_id");
    result.appGalleryAppId = text(object, "app_gallery_app_id");
    result.intercomAppId = text(object, "intercom_app_id");
    result.intercomIosApiKey = text(object, "intercom_ios_api_key");
    result.intercomAndroidApiKey = text(object, "intercom_android_api_key");
    result.deepLinkSchema = text(object, "deep_link_schema");
    result.vendorVersion = text(object, "vendor_version");
    result.miniappAuthUrl = text(object, "miniapp_auth_url");
    result.config = design(object);
    // Stays unset without the object, which is what lets toJson omit the key instead of writing a
    // record of empty texts.
    if (const auto firebase = readObject(object, QStringLiteral("firebase_config")))
        result.firebaseConfig = FirebaseConfig::fromJson(*firebase);
    // These three bypass text(), so a missing value stays unset instead of turning into "".
    result.googleServicesConfig = readText(object, QStringLiteral("google_services_config"));
    result.googleServiceInfo = readText(object, QStringLiteral("google_service_info"));
    result.agconnectServices = readText(object, QStringLiteral("agconnect_services"));
    return result;
}

OrderedJson GeneralConfig::toJson() const {
    OrderedJson result = OrderedJson::object({{"title", title},
                                              {"slug", slug},
                                              {"icon", icon},
                                              {"icon_background_color", iconBackgroundColor},
                                              {"appstore_app_id", appstoreAppId},
                                              {"google_play_app_id", googlePlayAppId},
                                              {"app_gallery_app_id", appGalleryAppId},
                                              {"intercom_app_id", intercomAppId},
                                              {"intercom_ios_api_key", intercomIosApiKey},
                                              {"intercom_android_api_key", intercomAndroidApiKey},
                                              {"deep_link_schema", deepLinkSchema},
                                              {"vendor_version", vendorVersion},
                                              {"miniapp_auth_url", miniappAuthUrl},
                                              {"config", config.toJson()}});
    // The optional members are added after the fixed ones, and just when set; the keys above are
    // written even when their texts are empty.
    if (firebaseConfig) result.insert(QStringLiteral("firebase_config"), firebaseConfig->toJson());
    if (googleServicesConfig)
        result.insert(QStringLiteral("google_services_config"), *googleServicesConfig);
    if (googleServiceInfo) result.insert(QStringLiteral("google_service_info"), *googleServiceInfo);
    if (agconnectServices) result.insert(QStringLiteral("agconnect_services"), *agconnectServices);
    return result;
}

Brand Brand::fromJson(const QJsonObject& object) {
    Brand result;
    result.name = text(object, "name");
    result.companyName = text(object, "company_name");
    result.slug = text(object, "slug");
    result.config = design(object);
    return result;
}

OrderedJson Brand::toJson() const {
    return OrderedJson::object({{"name", name},
                                {"company_name", companyName},
                                {"slug", slug},
                                {"config", config.toJson()}});
}

Localization Localization::fromJson(const QJsonObject& object) {
    Localization result;
    result.name = text(object, "name");
    result.serverUrl = text(object, "server_url");
    // Keeps the rule that serverUrl ends in "/". For example "host/api" becomes "host/api/", an
    // empty or missing text becomes "/", and a text that already ends in "/" is left alone, so
    // reading back written JSON adds no second slash.
    if (!result.serverUrl.endsWith(QLatin1Char('/'))) result.serverUrl += QLatin1Char('/');
    result.config = design(object);
    // A missing list and an empty one both end up as an empty list, and toJson writes the key in
    // either case.
    result.associatedDomains =
        readTexts(object, QStringLiteral("associated_domains")).value_or(QStringList());
    result.brands = records<Brand>(object, QStringLiteral("brands"));
    return result;
}

OrderedJson Localization::toJson() const {
    return OrderedJson::object({{"name", name},
                                {"server_url", serverUrl},
                                {"config", config.toJson()},
                                {"associated_domains", writeTexts(associatedDomains)},
                                {"brands", JsonWrite::list(brands)}});
}

BuildConfig BuildConfig::fromJson(const QJsonObject& object) {
    BuildConfig result;
    // Without a general section the default-constructed GeneralConfig stays in place, so callers
    // need no check for its presence.
    if (const auto general = readObject(object, QStringLiteral("general_config")))
        result.generalConfig = GeneralConfig::fromJson(*general);
    result.localizations = records<Localization>(object, QStringLiteral("localizations"));
    // The entries are stored as raw JSON and not checked here; a value of the wrong kind comes to
    // light when getTranslate is asked for that key.
    result.textsModel = readObject(object, QStringLiteral("texts_model")).value_or(QJsonObject());
    return result;
}

OrderedJson BuildConfig::toJson() const {
    return OrderedJson::object({{"general_config", generalConfig.toJson()},
                                {"localizations", JsonWrite::list(localizations)},
                                {"texts_model", OrderedJson::fromJsonValue(textsModel)}});
}

// Looks the key up anew on each call and decides by the kind of the value. With {"pay": "Buy"} the
// key "pay" gives "Buy"; with {"pay": {"ru": "A", "en": "B"}} it gives "A"; with {"pay": 5} it
// fails and names "texts_model.pay".
std::optional<QString> BuildConfig::getTranslate(const QString& key) const {
    const QJsonValue entry = textsModel.value(key);
    // QJsonObject::value returns Undefined for a missing key, so both cases must be tested to
    // treat a null entry like no entry.
    if (entry.isUndefined() || entry.isNull()) return std::nullopt;
    if (entry.isString()) return entry.toString();
    // There is no fallback to another language: an object holding just "en" gives none.
    if (entry.isObject()) return readText(entry.toObject(), QStringLiteral("ru"));
    // No return follows, so this relies on fail() not coming back.
    fail(QStringLiteral("texts_model.") + key, "a text or an object of texts");
}
