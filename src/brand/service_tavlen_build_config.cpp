/*
 * Obtains the brand configuration from one of three sources and keeps it in a single optional.
 * init tries the packaged file unless debugConfigLoaded is set, then asks the back end at
 * debugUrl, and finally builds a fixed configuration in code. Whichever source answers, its result
 * goes through setBuildConfig, which has the registered design service recompute before the new
 * value counts as accepted. The address and secret are read when a back end load starts, so
 * replace them before calling initDev.
 */
#include "brand/service_tavlen_build_config.h"

#include <QFile>
#include <QJsonDocument>
#include <QUrl>
#include <stdexcept>

#include "brand/brand_core.h"
#include "brand/font_downloader.h"
#include "brand/service_tavlen_design.h"
#include "support/config.h"
#include "support/di/registry.h"
#include "support/http/http_client.h"
#include "support/logging/log.h"
#include "support/secret_mask.h"

namespace {

// Null when no Config is registered; callers turn that into empty strings.
std::shared_ptr<Config> productConfig() {
    return di.isRegistered<Config>() ? di.get<Config>() : nullptr;
}

// The error text goes out at info level because both callers carry on with another source
// afterwards.
void logInfoWithError(const QString& text, const QString& error,
                      SourceLocation caller = SourceLocation::current()) {
    logAt(LogLevel::info, text, error, caller);
}

// The host the fonts are fetched from; a port the address names is kept with it.
QString hostOf(const QString& url) {
    const QUrl parsed(url);
    QString host = parsed.host();
    // port() is -1 unless the address spells a port out, so port 8443 gives "host:8443" while a
    // plain https address gives just "host".
    if (parsed.port() != -1) host += QLatin1Char(':') + QString::number(parsed.port());
    return host;
}

}  // namespace

ServiceTavlenBuildConfig::ServiceTavlenBuildConfig(QString assetRoot)
    : _assetRoot(std::move(assetRoot)) {
    // Asset paths are appended without a separator, so "/opt/app" has to become "/opt/app/"; the
    // default ":/" stays as it is.
    if (!_assetRoot.endsWith(QLatin1Char('/'))) _assetRoot += QLatin1Char('/');
    resetDebugSettings();
}

// Only the two strings change here; nothing is reloaded until the next back end load reads them.
// Without a product configuration both end up empty.
void ServiceTavlenBuildConfig::resetDebugSettings() {
    const auto config = productConfig();
    debugUrl = config ? config->debugConfigUrl().toString() : QString();
    debugSecret = config ? config->debugConfigSecret() : QString();
}

BuildConfig ServiceTavlenBuildConfig::debugConfig() const {
    BuildConfig result;
    result.generalConfig.deepLinkSchema = QStringLiteral("tavlen://");
    result.generalConfig.config.codeType = QStringLiteral("qr");
    Localization localization;
    const auto config = productConfig();
    localization.serverUrl = config ? config->debugServerUrl().toString() : QString();
    // Guarantees a trailing slash; with no product configuration the server address is just "/".
    if (!localization.serverUrl.endsWith(QLatin1Char('/')))
        localization.serverUrl += QLatin1Char('/');
    Brand brand;
    brand.name = QStringLiteral("Demo Bistro Test");
    localization.brands = {brand};
    result.localizations = {localization};
    return result;
}

QCoro::Task<void> ServiceTavlenBuildConfig::init() {
    logI(QStringLiteral("[ServiceTavlenBuildConfig.init] вызван"));
    // With debugConfigLoaded set the packaged file is not even tried.
    if (!debugConfigLoaded) {
        logI(QStringLiteral("[ServiceTavlenBuildConfig.init] релизный режим"));
        const bool loaded = co_await initFromFile();
        // False covers an unreadable file, broken JSON and a design that was rejected, and each of
        // them leads on to initDev.
        if (loaded) co_return;
    }
    co_await initDev();
}

// Tests opening only, so true does not promise that initFromFile can parse the content. The file
// is closed again when the local object goes.
bool ServiceTavlenBuildConfig::hasPackagedConfig() const {
    QFile file(_assetRoot + QStringLiteral("assets/build_config.json"));
    return file.open(QIODevice::ReadOnly);
}

QCoro::Task<bool> ServiceTavlenBuildConfig::initFromFile() {
    try {
        logI(QStringLiteral("[ServiceTavlenBuildConfig.initFromFile] вызван"));
        QFile file(_assetRoot + QStringLiteral("assets/build_config.json"));
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("Unable to load asset: assets/build_config.json"));
        const QByteArray bytes = file.readAll();
        const QString text = QString::fromUtf8(bytes);
        // The configuration text may carry secrets, so it is logged only in masked form.
        logI(QStringLiteral("[ServiceTavlenBuildConfig.initFromFile]") +
             QStringLiteral(" текст файла[") + SecretMask::maskText(text) + QLatin1Char(']'));
        // Kept inside the try block so that a configuration the design service rejects also counts
        // as a failed load; setBuildConfig has by then put the earlier one back.
        setBuildConfig(BuildConfig::fromJson(JsonReader::parseObject(bytes)));
        logI(QStringLiteral("[ServiceTavlenBuildConfig.initFromFile] завершен"));
        co_return true;
    } catch (const std::exception& error) {
        logInfoWithError(QStringLiteral("[ServiceTavlenBuildConfig.initFromFile] Ошибка"),
                         errorText(error));
    }
    co_return false;
}

QCoro::Task<void> ServiceTavlenBuildConfig::initDev() {
    logI(QStringLiteral("[ServiceTavlenBuildConfig.initDev] вызван"));
    // The failure is carried out of the handlers, so the fallback is set outside the try block and
    // an exception from it reaches the caller.
    std::optional<QString> failure;
    QString where = QStringLiteral("ServiceTavlenBuildConfig._initFromBackEnd");
    try {
        co_await _initFromBackEnd();
    } catch (const AppBuilderException& error) {
        failure = errorText(error);
        // The first line of the trace names a more exact place than the default set above.
        if (!error.stackTrace().isEmpty())
            where = error.stackTrace().section(QLatin1Char('\n'), 0, 0);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!failure) co_return;
    logInfoWithError(QStringLiteral("[ServiceTavlenBuildConfig.initDev]") +
                         QStringLiteral(" Ошибка загрузки, подстановка тестового конфига (in ") +
                         where + QLatin1Char(')'),
                     *failure);
    // Reached after any std::exception from _initFromBackEnd, from the first request to the font
    // download, so the fallback also replaces a back end configuration whose fonts failed.
    setBuildConfig(debugConfig());
}

QCoro::Task<void> ServiceTavlenBuildConfig::_initFromBackEnd() {
    logI(QStringLiteral("[ServiceTavlenBuildConfig._initFromBackEnd] вызван"));
    // Copied before the first suspension, so both requests use the same pair even if the members
    // are replaced in the meantime.
    const QString secret = debugSecret;
    const QString url = debugUrl;
    const BuildConfig config = co_await fetchFromBackEnd(secret, url);
    // Set before the fonts are fetched, so the new design is already in force while they download.
    setBuildConfig(config);
    logI(QStringLiteral("[ServiceTavlenBuildConfig._initFromBackEnd] Загрузка шрифтов"));
    co_await setupFonts(secret, url);
    logI(QStringLiteral("[ServiceTavlenBuildConfig._initFromBackEnd] завершен"));
}

// The parameters are taken by value because the coroutine outlives the call expression; references
// could dangle after a suspension.
QCoro::Task<QJsonObject> ServiceTavlenBuildConfig::fetchAnswer(QString secret, QString url) {
    url.replace(QLatin1String("http://"), QLatin1String("https://"));
    HttpClient client;
    HttpRequest request;
    request.url = QUrl(url);
    request.setHeader("Authorization", secret.toUtf8());
    const HttpResponse response = co_await client.send(request);
    co_return JsonReader::parseObject(response.body);
}

// Only fetches and parses: storing the result is left to the caller, and parse errors pass through
// to it.
QCoro::Task<BuildConfig> ServiceTavlenBuildConfig::fetchFromBackEnd(QString secret, QString url) {
    logI(QStringLiteral("[ServiceTavlenBuildConfig.fetchFromBackEnd] вызван"));
    const QString fetchUrl = url.replace(QLatin1String("http://"), QLatin1String("https://"));
    HttpClient client;
    HttpRequest request;
    request.url = QUrl(fetchUrl);
    request.setHeader("Authorization", secret.toUtf8());
    const HttpResponse response = co_await client.send(request);
    logI(QStringLiteral("[ServiceTavlenBuildConfig.fetchFromBackEnd]") + QStringLiteral(" ответ[") +
         SecretMask::maskText(QString::fromUtf8(response.body)) + QLatin1Char(']'));
    co_return BuildConfig::fromJson(JsonReader::parseObject(response.body));
}

// The downloader takes the raw JSON answer rather than a parsed BuildConfig, so the address is
// requested a second time.
QCoro::Task<void> ServiceTavlenBuildConfig::setupFonts(QString secret, QString url) {
    const QJsonObject answer = co_await fetchAnswer(secret, url);
    if (!di.isRegistered<FontDownloader>()) {
        logI(
            QStringLiteral("[ServiceTavlenBuildConfig.setupFonts] загрузчик шрифтов не подключен"));
        co_return;
    }
    const auto downloader = di.get<FontDownloader>();
    const QString host = hostOf(debugUrl);
    co_await downloader->download(host, answer);
}

void ServiceTavlenBuildConfig::setBuildConfig(const BuildConfig& config) {
    // The design is computed first: a configuration it rejects is not kept.
    const auto previous = _buildConfig;
    // Stored before the design is computed because createDesignConfig reads it back through
    // getBuildConfig.
    _buildConfig = config;
    try {
        if (di.isRegistered<ServiceTavlenDesign>())
            di.get<ServiceTavlenDesign>()->onBuildConfigUpdate();
    } catch (...) {
        // After a rejected first load this is empty again, so hasBuildConfig() still answers
        // false.
        _buildConfig = previous;
        throw;
    }
}

// The reference points into the stored optional, so a later setBuildConfig changes what it shows;
// copy the value to keep it.
const BuildConfig& ServiceTavlenBuildConfig::getBuildConfig() const {
    if (!_buildConfig) throw std::logic_error("build configuration read before it was loaded");
    return *_buildConfig;
}
