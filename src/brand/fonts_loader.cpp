/*
 * Brings a brand's configured fonts into Qt's font database and remembers which families each font
 * file turned out to hold. download takes the font paths out of a configuration answer and stores
 * the files in the documents folder; a later loadFonts looks there for families that the packaged
 * assets lack. Successful registrations go into one process-wide map behind a mutex, and
 * brandFontFamilies reads it to turn a configured name into names Qt can draw. The shipped
 * fallback faces take a separate path: they are added once per process, and the lookup of
 * installed families waits for them when an application object exists.
 */
#include "brand/fonts_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QRawFont>
#include <QRegularExpression>
#include <QResource>
#include <QStandardPaths>
#include <QtEndian>

#include "brand/brand_core.h"
#include "support/app_error.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/events/tools_event_bus.h"
#include "support/logging/log.h"

namespace {

// Both walks use these names: the strict one over a download answer and the lenient one over a
// build configuration. A block missing here has its fonts neither downloaded nor registered.
const QStringList presetBlocks{QStringLiteral("design_config_basic"),
                               QStringLiteral("design_config_classic"),
                               QStringLiteral("design_config_modern")};

// Thrown for an answer of the wrong shape; a failed transfer surfaces as AppBuilderException
// instead.
class FontDownloadError : public AppError {
public:
    using AppError::AppError;
};

// Dart's text form of a list: "[a, b]".
QString listText(const QStringList& list) {
    return QLatin1Char('[') + list.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Keeps the order of first appearance, which is also the order of downloading and registering.
void addUnique(QStringList& list, const QString& value) {
    if (!list.contains(value)) list << value;
}

// The three blocks of a design configuration from a configuration answer, which must be objects.
void walkAnswerBlocks(QStringList& list, const QJsonValue& designConfig) {
    // A missing or null configuration means no fonts of its own and is accepted; any other
    // non-object is an error.
    if (designConfig.isUndefined() || designConfig.isNull()) return;
    if (!designConfig.isObject())
        throw FontDownloadError(QStringLiteral("Design config is not an object"));
    const QJsonObject config = designConfig.toObject();
    for (const QString& block : presetBlocks) {
        const QJsonValue value = config.value(block);
        if (value.isUndefined() || value.isNull()) continue;
        if (!value.isObject())
            throw FontDownloadError(QStringLiteral("Design block is not an object: ") + block);
        // extractFontFamilies appends without checking, so each block is gathered apart and then
        // merged: two styles naming "A" give [A, A] here and a single A in the result.
        QStringList found;
        FontsLoader::extractFontFamilies(found, value.toObject());
        for (const QString& family : found) addUnique(list, family);
    }
}

// Walks the general section, then each brand followed by its localizations. It runs to the end
// before download fetches anything, so a malformed answer throws with no file transferred.
QStringList collectDownloadPaths(const QJsonObject& body) {
    QStringList paths;
    const QJsonValue general = body.value(QStringLiteral("general_config"));
    if (!general.isObject()) throw FontDownloadError(QStringLiteral("No general_config object"));
    walkAnswerBlocks(paths, general.toObject().value(QStringLiteral("config")));
    const QJsonValue brands = body.value(QStringLiteral("brands"));
    if (!brands.isArray()) throw FontDownloadError(QStringLiteral("No brands list"));
    for (const QJsonValue& brandValue : brands.toArray()) {
        if (!brandValue.isObject())
            throw FontDownloadError(QStringLiteral("Brand is not an object"));
        const QJsonObject brand = brandValue.toObject();
        // The key must exist but may hold null: {"config": null} passes and adds nothing, while a
        // brand without the key is refused. Localizations are treated more loosely, since a
        // missing config there reads as undefined and is skipped.
        if (!brand.contains(QStringLiteral("config")))
            throw FontDownloadError(QStringLiteral("Brand without config"));
        walkAnswerBlocks(paths, brand.value(QStringLiteral("config")));
        const QJsonValue localizations = brand.value(QStringLiteral("localizations"));
        if (!localizations.isArray())
            throw FontDownloadError(QStringLiteral("Brand without localizations"));
        for (const QJsonValue& localization : localizations.toArray()) {
            if (!localization.isObject())
                throw FontDownloadError(QStringLiteral("Localization is not an object"));
            walkAnswerBlocks(paths, localization.toObject().value(QStringLiteral("config")));
        }
    }
    return paths;
}

bool isWindowsDeviceName(const QString& baseName) {
    // Anchored at both ends, so "com1" matches but "COM10" and "CONSOLE" do not.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(baseName).hasMatch();
}

bool hasFontExtension(const QString& fileName) {
    // Without a dot, section returns the whole name, so a file called just "ttf" would look like
    // an extension; the check for a dot below rules that out.
    const QString suffix = fileName.section(QLatin1Char('.'), -1).toLower();
    return fileName.contains(QLatin1Char('.')) &&
           (suffix == QLatin1String("ttf") || suffix == QLatin1String("otf"));
}

// Configured family -> what its file registered, for everything that builds a font.
struct BrandFaces {
    // Guards byFamily: hold it for every lookup and insert, because fonts may be registered on one
    // thread while another builds text.
    QMutex mutex;
    QHash<QString, BrandFontFace> byFamily;
};

// Created at first use, which C++ makes thread-safe. That covers the construction only, so callers
// still take the mutex before touching the map.
BrandFaces& brandFaces() {
    static BrandFaces faces;
    return faces;
}

// The face of a font file as the font database sees it: weight class and italic or
// oblique from the OS/2 table (the raw font's own reading knows only normal and bold).
BrandFontFace faceOf(const QByteArray& bytes, const QStringList& families) {
    BrandFontFace face;
    face.families = families;
    // The pixel size is needed to build a raw font but has no bearing on the weight or style read
    // from it. Data it cannot parse leaves the face with its families and the default weight and
    // style.
    const QRawFont raw(bytes, 12);
    if (!raw.isValid()) return face;
    face.weight = raw.weight();
    face.style = raw.style();
    const QByteArray os2 = raw.fontTable("OS/2");
    // The last field read is two bytes at offset 62, so the table needs at least 64. A shorter or
    // absent table keeps the raw font's own weight and style.
    if (os2.size() >= 64) {
        // Font tables are big-endian: the bytes 02 BC read as 700. A value outside 100 to 1000 is
        // ignored and the raw font's weight stays.
        const quint16 weightClass = qFromBigEndian<quint16>(os2.constData() + 4);
        if (weightClass >= 100 && weightClass <= 1000) face.weight = weightClass;
        const quint16 selection = qFromBigEndian<quint16>(os2.constData() + 62);
        // Bit 0 marks italic and bit 9 oblique. Italic is tested first, so 0x201, with both set,
        // gives italic; with neither set the style becomes normal even if the raw font said
        // otherwise.
        face.style = (selection & 0x1)     ? QFont::StyleItalic
                     : (selection & 0x200) ? QFont::StyleOblique
                                           : QFont::StyleNormal;
    }
    return face;
}

}  // namespace

std::optional<BrandFontFace> registeredBrandFont(const QString& configuredFamily) {
    BrandFaces& faces = brandFaces();
    const QMutexLocker lock(&faces.mutex);
    const auto it = faces.byFamily.constFind(configuredFamily);
    if (it == faces.byFamily.constEnd()) return std::nullopt;
    // The face is copied out while the lock is still held, so the caller's copy is unaffected by a
    // later registration under the same name.
    return *it;
}

namespace {

// Asking the font database costs a fontconfig substitution each time; designed texts ask
// for the same few families at every context. Answers hold until the fonts change.
bool familyInstalled(const QString& family) {
    // The shipped faces are in before any answer is given (and kept): ones being registered
    // on a worker are waited for.
    if (qGuiApp) registerFallbackFonts();
    static QMutex mutex;
    static QHash<QString, bool> known;
    // Decided once, at the first call. The cache is valid only while something clears it on font
    // changes, and that takes an application object to connect to; without one at that moment, the
    // cache stays unused and each call asks the database.
    static const bool watching = [] {
        if (qGuiApp)
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] {
                const QMutexLocker lock(&mutex);
                known.clear();
            });
        return qGuiApp != nullptr;
    }();
    if (watching) {
        const QMutexLocker lock(&mutex);
        if (const auto it = known.constFind(family); it != known.constEnd()) return *it;
    }
    const bool installed = QFontDatabase::hasFamily(family);
    if (watching) {
        const QMutexLocker lock(&mutex);
        known.insert(family, installed);
    }
    return installed;
}

}  // namespace

// A registered file wins over an installed family of the same name: "Brand-Bold" may come back as
// ["Brand"]. An unknown name gives an empty list, so designFontFamilies adds nothing for it and
// the shipped fallback takes over.
QStringList brandFontFamilies(const QString& configuredFamily) {
    if (const auto face = registeredBrandFont(configuredFamily)) return face->families;
    if (familyInstalled(configuredFamily)) return {configuredFamily};
    return {};
}

// The registry's factory builds a new loader for each request. Files saved by one are found by the
// next because both default to the same documents folder.
FontsLoader::FontsLoader()
    : FontsLoader(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                  AssetBundle::current()) {}

FontsLoader::FontsLoader(QString documentsDir, std::shared_ptr<AssetBundle> assets)
    : _documentsDir(std::move(documentsDir)), _assets(std::move(assets)) {}

// Descends through nested objects but not arrays, and appends to the list without removing
// duplicates. A "font_family" holding an object is searched like any other object; other non-text
// values are passed over.
void FontsLoader::extractFontFamilies(QStringList& list, const QJsonObject& object) {
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.key() == QLatin1String("font_family") && it.value().isString())
            list << it.value().toString();
        else if (it.value().isObject())
            extractFontFamilies(list, it.value().toObject());
    }
}

QString FontsLoader::fontFileName(const QString& entry) {
    QString path = entry;
    // The query or fragment goes first because it may itself contain a slash: "/f/A.ttf?v=1/2"
    // becomes "/f/A.ttf" and then "A.ttf", whereas splitting first would give "2". An entry ending
    // in "/" gives an empty name, which isSafeFontFileName refuses.
    const qsizetype cut = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0) path.truncate(cut);
    return path.section(QLatin1Char('/'), -1);
}

bool FontsLoader::isSafeFontFileName(const QString& name) {
    // The leading dot rule covers "." and ".." as well as hidden files.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) return false;
    for (const QChar c : name) {
        // Backslash and colon are path syntax on Windows, where "C:A.ttf" names a drive; control
        // characters, including DEL at 0x7f, are refused too.
        if (c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('/') ||
            c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    // Windows ignores trailing blanks of the base name: "CON .ttf" is the device too.
    if (isWindowsDeviceName(name.section(QLatin1Char('.'), 0, 0).trimmed())) return false;
    // Checked last and on the final suffix, so "NUL.ttf" has already been refused although its
    // extension fits.
    return hasFontExtension(name);
}

QString FontsLoader::fontUrl(const QString& host, const QString& entry) {
    // An absolute link keeps its own host and scheme, in any letter case; the prefix also matches
    // https.
    if (entry.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) return entry;
    // The host is expected without a scheme, since one is put in front here. Slashes are trimmed
    // on both sides of the join: host "dev/" and entry "//f/A.ttf" meet as "dev/f/A.ttf".
    QString base = QStringLiteral("http://") + host;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    QString path = entry;
    while (path.startsWith(QLatin1Char('/'))) path.remove(0, 1);
    return base + QLatin1Char('/') + path;
}

std::optional<QString> FontsLoader::_savePath(const QString& fileName) const {
    const QDir documents(_documentsDir);
    const QFileInfo target(documents.absoluteFilePath(fileName));
    // The target's parent must be the documents folder itself: "A.ttf" passes, while "sub/A.ttf"
    // and "../A.ttf" give none. The comparison works on path text, so the file need not exist yet.
    if (QDir::cleanPath(target.absolutePath()) != QDir::cleanPath(documents.absolutePath()))
        return std::nullopt;
    return target.absoluteFilePath();
}

// Fetches one file after another and only stores them; registering is left to loadFonts. An entry
// with an unacceptable name is recorded and skipped, but a failed transfer or save ends the run,
// leaving the files saved so far in place. The arguments are taken by value because the coroutine
// still needs them after it suspends.
QCoro::Task<void> FontsLoader::download(QString host, QJsonObject answer) {
    _rejectedDownloads.clear();
    const QStringList paths = collectDownloadPaths(answer);
    tavlenLog(QStringLiteral("FontsLoader. Founded fonts ") + listText(paths));
    // saveFile does not create folders, so this has to come before the loop.
    QDir().mkpath(_documentsDir);
    for (const QString& entry : paths) {
        // A style may name a plain family such as "Inter", which is nothing to fetch; only entries
        // with both a slash and a dot count as files.
        if (!entry.contains(QLatin1Char('/')) || !entry.contains(QLatin1Char('.'))) continue;
        const QString fileName = fontFileName(entry);
        const std::optional<QString> savePath =
            isSafeFontFileName(fileName) ? _savePath(fileName) : std::optional<QString>();
        if (!savePath) {
            logE(QStringLiteral("Небезопасное имя файла шрифта, шрифт пропущен [") + entry +
                 QLatin1Char(']'));
            _rejectedDownloads << entry;
            continue;
        }
        tavlenLog(QStringLiteral("Trying load font ") + entry);
        // The whole URL is built here so that host and path meet at exactly one "/".
        const QString url = fontUrl(host, entry);
        const QString noBase;
        QByteArray bytes;
        // Carries the failure out of the handler so that it can be rethrown with the entry's name,
        // the original becoming its cause.
        std::exception_ptr failure;
        try {
            bytes = co_await loadFile(noBase, url);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            throwError(QStringLiteral("Failed load font: [") + entry + QLatin1Char(']'), failure);
        tavlenLog(QStringLiteral("Saving font ") + entry + QStringLiteral(" to assets"));
        co_await saveFile(bytes, *savePath);
    }
}

QCoro::Task<FontsLoadResult> FontsLoader::loadFonts(BuildConfig buildConfig) {
    // Goes through the JSON form so that both overloads share one walk and one set of rules.
    co_return co_await loadFonts(buildConfig.toJson().toJsonValue().toObject());
}

// The lenient counterpart of walkAnswerBlocks: toObject turns a missing or wrongly typed value
// into an empty object, so it adds no families instead of throwing.
void FontsLoader::_findFontFamilies(QStringList& list, const QJsonValue& designConfig) {
    const QJsonObject config = designConfig.toObject();
    for (const QString& block : presetBlocks) {
        QStringList found;
        extractFontFamilies(found, config.value(block).toObject());
        for (const QString& family : found) addUnique(list, family);
    }
}

// Here brands sit inside localizations, the reverse of the download answer, where localizations
// sit inside brands; the two walks cannot be swapped.
QStringList FontsLoader::_extractFontFamilies(const QJsonObject& buildConfigJson) const {
    QStringList families;
    _findFontFamilies(families, buildConfigJson.value(QStringLiteral("general_config"))
                                    .toObject()
                                    .value(QStringLiteral("config")));
    for (const QJsonValue& localizationValue :
         buildConfigJson.value(QStringLiteral("localizations")).toArray()) {
        const QJsonObject localization = localizationValue.toObject();
        _findFontFamilies(families, localization.value(QStringLiteral("config")));
        for (const QJsonValue& brand : localization.value(QStringLiteral("brands")).toArray())
            _findFontFamilies(families, brand.toObject().value(QStringLiteral("config")));
    }
    logI(QStringLiteral("Founded fonts ") + listText(families));
    return families;
}

QStringList FontsLoader::_getFontsAssets() const {
    QStringList fonts;
    for (const QString& path : _assets->list())
        if (path.startsWith(QLatin1String("assets/fonts"))) fonts << path;
    return fonts;
}

QStringList FontsLoader::_getFontManifest() const {
    const std::optional<QByteArray> bytes = _assets->load(QString::fromLatin1(fontManifestPath));
    // A missing or malformed manifest ends loadFonts before it registers any family. Single
    // entries are treated more gently: one without a text "family" is left out.
    if (!bytes) throw AppError(QStringLiteral("Font manifest not found"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw AppError(QStringLiteral("Font manifest is not a JSON list"));
    QStringList families;
    for (const QJsonValue& entry : document.array()) {
        const QJsonValue family = entry.toObject().value(QStringLiteral("family"));
        if (family.isString()) families << family.toString();
    }
    return families;
}

QStringList FontsLoader::_getAllFilesFromDir(const QString& directory) const {
    QStringList files;
    // Looks at this folder alone, not its subfolders, and includes hidden files. A folder that
    // does not exist gives an empty list.
    for (const QFileInfo& info : QDir(directory).entryInfoList(QDir::Files | QDir::Hidden))
        files << info.absoluteFilePath();
    return files;
}

QStringList FontsLoader::_getLocalFonts() const {
    const QStringList files = _getAllFilesFromDir(_documentsDir);
    logI(QStringLiteral("Found ") + QString::number(files.size()) +
         QStringLiteral(" files in local dir"));
    QStringList fonts;
    for (const QString& file : files) {
        // Takes the piece after the first dot as the extension, in step with loadFonts, which
        // takes the piece before it as the family: "Brand.TTF" gives "Brand" and "ttf".
        const QStringList parts = QFileInfo(file).fileName().split(QLatin1Char('.'));
        if (parts.size() < 2) continue;
        const QString second = parts.at(1).toLower();
        if (second != QLatin1String("ttf") && second != QLatin1String("otf")) continue;
        logI(QStringLiteral("Found font ") + QFileInfo(file).fileName() +
             QStringLiteral(" files in local dir"));
        fonts << file;
    }
    return fonts;
}

// Returns false when Qt rejects the data or finds no family in it, and the map is then left alone.
// Registering the same configured name again replaces its earlier face.
bool FontsLoader::_register(const QString& family, const QByteArray& bytes) {
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    if (id < 0) return false;
    const QStringList registered = QFontDatabase::applicationFontFamilies(id);
    if (registered.isEmpty()) return false;
    // The configuration names the file ("Brand-Bold"), the font names itself ("Brand"):
    // designed texts ask for the font's own name (brandFontFamilies).
    const BrandFontFace face = faceOf(bytes, registered);
    {
        // The font is parsed before the lock is taken and the log line written after it is
        // released, so readers wait only for the insert.
        BrandFaces& faces = brandFaces();
        const QMutexLocker lock(&faces.mutex);
        faces.byFamily.insert(family, face);
    }
    logI(QStringLiteral("Font family ") + family + QStringLiteral(" draws as ") +
         listText(registered) + QStringLiteral(" weight ") + QString::number(face.weight));
    return true;
}

// Each configured family ends in exactly one list: skipped when the manifest declares it or no
// file is found, failed when a file is found but cannot be read or registered, registered
// otherwise. Packaged assets are tried before local files.
QCoro::Task<FontsLoadResult> FontsLoader::loadFonts(QJsonObject buildConfigJson) {
    FontsLoadResult result;
    const QStringList families = _extractFontFamilies(buildConfigJson);
    const QStringList assets = _getFontsAssets();
    const QStringList manifest = _getFontManifest();
    const QStringList localFonts = _getLocalFonts();
    for (const QString& family : families) {
        // A substring test: a manifest family "Inter-Bold" also counts as declaring "Inter".
        // Families skipped here get no entry in the face map, so brandFontFamilies has to find
        // them as installed ones.
        const bool declared = std::any_of(manifest.begin(), manifest.end(),
                                          [&](const QString& m) { return m.contains(family); });
        if (declared) {
            logT(QStringLiteral("Skip font family ") + family +
                 QStringLiteral(" from FontManifest"));
            result.skipped << family;
            continue;
        }
        const QString prefix = QStringLiteral("assets/fonts/") + family;
        // The prefix leaves the extension open. Asset paths are sorted and the first match is
        // taken, so "Brand.otf" is chosen ahead of "Brand.ttf".
        const auto asset = std::find_if(assets.begin(), assets.end(),
                                        [&](const QString& a) { return a.startsWith(prefix); });
        std::optional<QByteArray> bytes;
        QString source;
        if (asset == assets.end()) {
            logW(QStringLiteral("Not found asset for font family ") + family +
                 QStringLiteral(" trying load in local"));
            const auto local =
                std::find_if(localFonts.begin(), localFonts.end(), [&](const QString& f) {
                    // Local files must match exactly up to the first dot, including letter case:
                    // "Brand-Bold.ttf" serves "Brand-Bold" but not "Brand".
                    return QFileInfo(f).fileName().section(QLatin1Char('.'), 0, 0) == family;
                });
            if (local == localFonts.end()) {
                result.skipped << family;
                continue;
            }
            logI(QStringLiteral("Found local file for font family ") +
                 QFileInfo(*local).fileName());
            source = *local;
            QFile file(*local);
            // A file that cannot be opened leaves bytes empty, which the check below counts as
            // failed, not skipped.
            if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
        } else {
            source = *asset;
            bytes = _assets->load(*asset);
        }
        // One bad file must not keep the other families from registering.
        if (!bytes || !_register(family, *bytes)) {
            logE(QStringLiteral("Не удалось зарегистрировать шрифт family[") + family +
                 QStringLiteral("] file[") + source + QLatin1Char(']'));
            result.failed << family;
            continue;
        }
        result.registered << family;
    }
    // Texts already shown take the brand's fonts.
    if (!result.registered.isEmpty() && di.isRegistered<ToolsEventBus>())
        di.get<ToolsEventBus>()->post(EventDesignUpdate{});
    co_return result;
}

namespace {

// A font file packaged uncompressed among the program's resources is read where it lies:
// added by its name, Qt would copy it whole onto the heap (2.4 MB for the five shipped
// faces). Any other file is added by its name.
int addFontInPlace(const QString& path) {
    const QResource resource(path);
    // Compressed resource data would hand the font database packed bytes instead of a font.
    // fromRawData does not copy, so the bytes must stay in place while the font is in use; data
    // compiled into the program does.
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression &&
        resource.data())
        return QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
            reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size())));
    return QFontDatabase::addApplicationFont(path);
}

}  // namespace

QString registerFallbackFonts() {
    // Runs once: callers arriving meanwhile, such as the GUI thread while a worker registers
    // ahead, block until it ends and get the same name. It must not call brandFontFamilies or
    // familyInstalled, which come back here and would re-enter the unfinished initialisation. If
    // no face registers, the name stays empty and is not tried again.
    static const QString family = [] {
        QString registered;
        // The program's own bundle, not AssetBundle::current(), so a bundle registered in its
        // place does not change the fallback.
        const AssetBundle bundle;
        for (const QString& path : bundle.list()) {
            if (!path.startsWith(QLatin1String("assets/fonts/Inter-"))) continue;
            const int id = addFontInPlace(bundle.root() + path);
            if (id < 0) {
                logE(QStringLiteral("Не удалось зарегистрировать шрифт [") + path +
                     QLatin1Char(']'));
                continue;
            }
            // The first face that yields a family supplies the name; the remaining faces are still
            // added but do not change it.
            if (registered.isEmpty())
                registered = QFontDatabase::applicationFontFamilies(id).value(0);
        }
        return registered;
    }();
    return family;
}
