#pragma once

#include <qcoro/qcorotask.h>
#include <QFont>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "brand/asset_bundle.h"
#include "brand/build_config.h"
#include "brand/font_downloader.h"

// What one loadFonts run did, for the log and for tests.
struct FontsLoadResult {
    QStringList registered;  // configuration families now usable
    QStringList failed;      // families whose file was found but could not be registered
    QStringList skipped;     // declared by the application or found nowhere
};

// Makes the brand's font families usable at run time: downloads them on the
// development path, registers them from the packaged assets or the documents folder.
class FontsLoader : public FontDownloader {
public:
    static constexpr auto fontManifestPath = "FontManifest.json";

    FontsLoader();
    FontsLoader(QString documentsDir, std::shared_ptr<AssetBundle> assets);

    // Fails on the first font that cannot be fetched; a font whose file name is unsafe
    // is skipped (logged) and the others still load.
    QCoro::Task<void> download(QString host, QJsonObject answer) override;
    QCoro::Task<FontsLoadResult> loadFonts(BuildConfig buildConfig);
    QCoro::Task<FontsLoadResult> loadFonts(QJsonObject buildConfigJson);

    static void extractFontFamilies(QStringList& list, const QJsonObject& object);
    // The file name of a font path from the server: after the last "/", without query
    // and fragment.
    static QString fontFileName(const QString& entry);
    // Whether a downloaded font may be saved under this name in the documents folder.
    static bool isSafeFontFileName(const QString& name);
    // "http://" + host and the path joined with exactly one "/"; a full URL stays as it is.
    static QString fontUrl(const QString& host, const QString& entry);

    const QString& documentsDir() const { return _documentsDir; }
    // Downloads skipped for an unsafe name in the last download() run.
    const QStringList& rejectedDownloads() const { return _rejectedDownloads; }

private:
    QStringList _extractFontFamilies(const QJsonObject& buildConfigJson) const;
    static void _findFontFamilies(QStringList& list, const QJsonValue& value);
    QStringList _getFontsAssets() const;
    QStringList _getFontManifest() const;
    QStringList _getLocalFonts() const;
    QStringList _getAllFilesFromDir(const QString& directory) const;
    std::optional<QString> _savePath(const QString& fileName) const;
    // Registers the file and remembers its face under the configured family.
    static bool _register(const QString& family, const QByteArray& bytes);

    QString _documentsDir;
    std::shared_ptr<AssetBundle> _assets;
    QStringList _rejectedDownloads;
};

// What the file of a configured brand family registered: the families its font calls
// itself (not the file's name: "Brand-Bold.ttf" holds the font "Brand") and the face it is.
struct BrandFontFace {
    QStringList families;
    int weight = QFont::Normal;
    QFont::Style style = QFont::StyleNormal;
};

// The face the file of a configured family registered in this process, if one did.
std::optional<BrandFontFace> registeredBrandFont(const QString& configuredFamily);
// The families to ask for to draw a configured family: its file's own families once the
// file is registered, else the name itself when the system has it (a font named as its
// file), else none: asked for, a family nobody has costs a search of every system font for
// its stand-ins at each size drawn, only to end in the fallback. Qt tries a family's
// substitutes only after every family of a font's list, so a substitution from the
// configured name would lose to the fallback after it; the real names go in the list.
QStringList brandFontFamilies(const QString& configuredFamily);

// Registers the open fonts shipped with the program (full Cyrillic) and returns their family,
// the fallback of every brand family that is missing.
QString registerFallbackFonts();
