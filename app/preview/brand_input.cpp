/*
 * Reads the preview's two inputs, the build configuration and the assets folder, and carries on
 * past bad parts, adding an InputProblem to the caller's list for what it drops or changes.
 * readBuildConfig parses the file, cuts long texts, then tries BuildConfig::fromJson and `accept`
 * in a loop: an exception that names a path has that value cut out of the JSON before the next
 * try. prepareAssets copies the packaged files to a work folder first and then lays the usable
 * designer files over them.
 */
#include "brand_input.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRawFont>
#include <QRegularExpression>

#include "backend/json/json_reader.h"
#include "brand/design_values.h"

#include <type_traits>

namespace {

// Compared with the file size before the content is opened, so an oversized file is never decoded.
// A file of exactly this size still passes.
constexpr qint64 maximumAssetBytes = 32 * 1024 * 1024;
// Bounds the loop in readBuildConfig, where each round removes one value and reads the whole
// configuration again. After 200 failed rounds the default design is used.
constexpr int maximumRepairs = 200;

// Words a value for a report. A text of 41 characters shows its first 40 and an ellipsis, and an
// undefined value falls through to "null" as well.
QString kindOf(const QJsonValue& value) {
    if (value.isString()) {
        const QString text = value.toString();
        return QStringLiteral("the text \"%1\"").arg(text.size() > 40 ? text.left(40) + "…" : text);
    }
    if (value.isDouble()) return QStringLiteral("the number %1").arg(value.toDouble());
    if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isArray()) return QStringLiteral("a list");
    if (value.isObject()) return QStringLiteral("an object");
    return QStringLiteral("null");
}

// "key" or "key[3]".
struct Segment {
    QString key;
    // Negative means a plain key. Index 0 is a real list position, so tests must look at the sign
    // and not at zero.
    qsizetype index = -1;
};

// For example "localizations[0].config.title" becomes {localizations, 0}, {config, -1}, {title,
// -1}. Dots always separate, so a key that itself holds a dot cannot be addressed.
QList<Segment> segmentsOf(const QString& path) {
    static const QRegularExpression indexed(QStringLiteral("^(.*)\\[(\\d+)\\]$"));
    QList<Segment> segments;
    for (const QString& part : path.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = indexed.match(part);
        if (match.hasMatch())
            segments.append({match.captured(1), match.captured(2).toLongLong()});
        else
            segments.append({part, -1});
    }
    return segments;
}

// Takes the value at the path below `node` out; `removed` gets it. False when the path is
// not there.
bool removeAt(QJsonValue& node, QList<Segment> path, QJsonValue& removed) {
    if (path.isEmpty() || !node.isObject()) return false;
    // Qt hands out JSON objects and arrays as copies. Each level therefore edits its own copy and
    // puts it back into its parent, ending with `node = object`; without that the removal would be
    // lost. On failure `node` is left as it was.
    QJsonObject object = node.toObject();
    const Segment head = path.takeFirst();
    if (!object.contains(head.key)) return false;
    QJsonValue child = object.value(head.key);
    if (head.index >= 0) {
        QJsonArray array = child.toArray();
        if (!child.isArray() || head.index >= array.size()) return false;
        QJsonValue element = array.at(head.index);
        if (path.isEmpty()) {
            removed = element;
            // Later elements move down by one: once [1] is gone, the former [2] is [1], and paths
            // found in later rounds count in the shortened list.
            array.removeAt(head.index);
        } else if (!removeAt(element, path, removed)) {
            return false;
        } else {
            array.replace(head.index, element);
        }
        object.insert(head.key, array);
    } else if (path.isEmpty()) {
        removed = child;
        object.remove(head.key);
    } else {
        if (!removeAt(child, path, removed)) return false;
        object.insert(head.key, child);
    }
    node = object;
    return true;
}

// The reading names some paths from the design block they are in: the first place below
// `node` where the whole path is found; `where` gets the full path of that place.
bool removeAnywhere(QJsonValue& node, const QList<Segment>& path, const QString& at,
                    QJsonValue& removed, QString& where) {
    // This node is tried before its children, and children in the object's key order, so when
    // several blocks hold the path only the first one met loses its value. With `at`
    // "general_config.config" and the path "colors.text", `where` becomes
    // "general_config.config.colors.text".
    if (removeAt(node, path, removed)) {
        QStringList parts;
        for (const Segment& segment : path)
            parts << (segment.index < 0 ? segment.key
                                        : segment.key + QStringLiteral("[%1]").arg(segment.index));
        where = (at.isEmpty() ? QString() : at + QLatin1Char('.')) + parts.join(QLatin1Char('.'));
        return true;
    }
    if (node.isObject()) {
        QJsonObject object = node.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            QJsonValue child = it.value();
            const QString inner = at.isEmpty() ? it.key() : at + QLatin1Char('.') + it.key();
            if (removeAnywhere(child, path, inner, removed, where)) {
                // `child` is a changed copy, so it goes back into the object, and the object into
                // `node`, before the search stops.
                it.value() = child;
                node = object;
                return true;
            }
        }
    } else if (node.isArray()) {
        QJsonArray array = node.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            QJsonValue child = array.at(i);
            if (removeAnywhere(child, path, at + QStringLiteral("[%1]").arg(i), removed, where)) {
                array.replace(i, child);
                node = array;
                return true;
            }
        }
    }
    return false;
}

// Cuts every text longer than the preview draws, reporting each.
QJsonValue cutLongTexts(const QJsonValue& value, const QString& path, const QString& file,
                        QList<InputProblem>& problems) {
    // A text of exactly 2000 characters stays whole and one of 2001 loses its last. Only values
    // are cut, not keys, so paths stay valid for the later steps.
    if (value.isString() && value.toString().size() > maximumConfigTextLength) {
        problems.append({file, path,
                         QStringLiteral("a text of %1 characters, cut to %2")
                             .arg(value.toString().size())
                             .arg(maximumConfigTextLength)});
        return value.toString().left(maximumConfigTextLength);
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString inner = path.isEmpty() ? it.key() : path + QLatin1Char('.') + it.key();
            it.value() = cutLongTexts(it.value(), inner, file, problems);
        }
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            array.replace(
                i, cutLongTexts(array.at(i), path + QStringLiteral("[%1]").arg(i), file, problems));
        return array;
    }
    return value;
}

// The program reads a number it cannot parse as no number at all; the designer should know.
void reportIgnoredNumbers(const QJsonObject& design, const QString& at, const QString& file,
                          QList<InputProblem>& problems) {
    // The field list macro is expanded with a local macro that keeps only the keys of kind Number,
    // so a number field added to that list is checked here without further work.
    QStringList numberKeys;
#define GS_PREVIEW_NUMBER_KEY(member, key, kind)                        \
    if (std::is_same_v<DesignFieldKind::kind, DesignFieldKind::Number>) \
        numberKeys << QStringLiteral(key);
    GS_DESIGN_CONFIG_FIELDS(GS_PREVIEW_NUMBER_KEY)
#undef GS_PREVIEW_NUMBER_KEY
    for (const QString& key : numberKeys) {
        const QJsonValue value = design.value(key);
        // Absent and null keys count as not set. Only a value that is present, and from which
        // asDoubleNullable gets nothing, is reported.
        if (value.isUndefined() || value.isNull() || DesignValues::asDoubleNullable(value))
            continue;
        problems.append({file, at + QLatin1Char('.') + key,
                         QStringLiteral("expected a number, found ") + kindOf(value) +
                             QStringLiteral("; ignored")});
    }
}

// Every design section of a build configuration, by its path.
void reportIgnoredValues(const QJsonObject& config, const QString& file,
                         QList<InputProblem>& problems) {
    // toObject and toArray give an empty result for a missing or differently typed section, so
    // such a section simply adds no reports here. A brand's number is reported under a path such
    // as "localizations[0].brands[1].config" followed by its key.
    const QJsonObject general = config.value(QStringLiteral("general_config")).toObject();
    reportIgnoredNumbers(general.value(QStringLiteral("config")).toObject(),
                         QStringLiteral("general_config.config"), file, problems);
    const QJsonArray places = config.value(QStringLiteral("localizations")).toArray();
    for (qsizetype i = 0; i < places.size(); ++i) {
        const QJsonObject place = places.at(i).toObject();
        const QString at = QStringLiteral("localizations[%1]").arg(i);
        reportIgnoredNumbers(place.value(QStringLiteral("config")).toObject(),
                             at + QStringLiteral(".config"), file, problems);
        const QJsonArray brands = place.value(QStringLiteral("brands")).toArray();
        for (qsizetype j = 0; j < brands.size(); ++j)
            reportIgnoredNumbers(brands.at(j).toObject().value(QStringLiteral("config")).toObject(),
                                 at + QStringLiteral(".brands[%1].config").arg(j), file, problems);
    }
}

// Returns nothing exactly when it has added a problem. prepareAssets relies on this when it takes
// the first entry of its list after a failure.
std::optional<QJsonObject> readObject(const QString& path, QList<InputProblem>& problems) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problems.append({path, {}, QStringLiteral("cannot be read: ") + file.errorString()});
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        const qsizetype line = bytes.left(error.offset).count('\n') + 1;
        problems.append({path,
                         {},
                         QStringLiteral("not JSON: %1 at line %2 (offset %3)")
                             .arg(error.errorString())
                             .arg(line)
                             .arg(error.offset)});
        return std::nullopt;
    }
    // A list at the top level is valid JSON and passes the parser, so it has to be refused
    // separately.
    if (!document.isObject()) {
        problems.append({path, {}, QStringLiteral("not a JSON object")});
        return std::nullopt;
    }
    return document.object();
}

}  // namespace

QString InputProblem::text() const {
    return key.isEmpty() ? file + QStringLiteral(": ") + what
                         : file + QStringLiteral(": ") + key + QStringLiteral(": ") + what;
}

BuildConfig readBuildConfig(const QString& path,
                            const std::function<void(const BuildConfig&)>& accept,
                            QList<InputProblem>& problems) {
    // `accept` acts as a second check after fromJson: what it throws is handled the same way. It
    // can be called once per round, each time with a newly read configuration, so it must cope
    // with repeated calls.
    const std::optional<QJsonObject> read = readObject(path, problems);
    // An unreadable file is replaced by an empty object and takes the same way through the loop.
    // Texts are cut once, before the first try, so the repairs do not report them again.
    QJsonValue json = read ? cutLongTexts(*read, {}, path, problems) : QJsonValue(QJsonObject());
    // From "Wrong value at a.b[2]: expected a number" this takes the path "a.b[2]" and the reason
    // "expected a number". The path ends at the first colon.
    static const QRegularExpression wrongValue(QStringLiteral("^Wrong value at ([^:]+): (.*)$"));
    for (int repair = 0; repair < maximumRepairs; ++repair) {
        QString failure;
        try {
            BuildConfig config = BuildConfig::fromJson(json.toObject());
            accept(config);
            // Done only in the round that succeeds, so numbers are reported once, and values
            // already left out are not reported a second time.
            reportIgnoredValues(json.toObject(), path, problems);
            if (!read) problems.append({path, {}, QStringLiteral("drawn with the default design")});
            return config;
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        const QRegularExpressionMatch match = wrongValue.match(failure);
        QJsonValue removed;
        QString where;
        // Another round is worth trying only if something was really removed. A message of another
        // form, or a path found nowhere, would fail the same way again, so it ends the loop.
        if (match.hasMatch() &&
            removeAnywhere(json, segmentsOf(match.captured(1)), {}, removed, where)) {
            problems.append({path, where,
                             match.captured(2) + QStringLiteral(", found ") + kindOf(removed) +
                                 QStringLiteral("; left out")});
            continue;
        }
        problems.append({path, match.hasMatch() ? match.captured(1) : QString(),
                         failure + QStringLiteral("; drawn with the default design")});
        break;
    }
    // Reached after a failure that could not be repaired or when the rounds are used up. This call
    // stands outside the try, so an exception from `accept` on the default configuration goes to
    // the caller.
    BuildConfig fallback;
    accept(fallback);
    return fallback;
}

QString prepareAssets(const QString& assetsDir, const QString& workDir,
                      QList<InputProblem>& problems) {
    if (assetsDir.isEmpty()) return QStringLiteral(":/");
    const QFileInfo folder(assetsDir);
    if (!folder.isDir()) {
        problems.append(
            {assetsDir, {}, QStringLiteral("no such folder; the packaged assets are used")});
        return QStringLiteral(":/");
    }
    const QString root = QDir(workDir).filePath(QStringLiteral("brand"));
    QDir().mkpath(root);
    // The packaged assets first: the views' icons and placeholders live there.
    for (QDirIterator it(QStringLiteral(":/assets"), QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString source = it.next();
        // Dropping the leading colon turns ":/assets/fonts/a.ttf" into "/assets/fonts/a.ttf" below
        // `root`.
        const QString target = root + source.mid(1);
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy refuses to overwrite, so a file left there by an earlier run has to go
        // first.
        QFile::remove(target);
        QFile::copy(source, target);
        // Files copied out of Qt resources come out read-only, so the owner's write permission is
        // set explicitly.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Either the assets folder itself or a folder holding "assets/".
    const QDir base(QDir(assetsDir).exists(QStringLiteral("assets"))
                        ? QDir(assetsDir).filePath("assets")
                        : assetsDir);
    for (QDirIterator it(base.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString source = it.next();
        const QFileInfo info(source);
        const QString suffix = info.suffix().toLower();
        QString broken;
        // The checks go by the lower-cased suffix, so "LOGO.PNG" is tested as a picture. A file
        // with a suffix not listed is checked for size only.
        if (info.size() > maximumAssetBytes) {
            broken = QStringLiteral("larger than 32 MB");
        } else if (QStringList{"png", "jpg", "jpeg", "webp", "gif", "svg", "bmp"}.contains(
                       suffix)) {
            // The picture is decoded in full, so a file with a good header but unreadable content
            // is caught too.
            QImageReader reader(source);
            if (reader.read().isNull())
                broken = QStringLiteral("not a picture: ") + reader.errorString();
        } else if (suffix == QLatin1String("ttf") || suffix == QLatin1String("otf")) {
            QFile file(source);
            if (!file.open(QIODevice::ReadOnly) || !QRawFont(file.readAll(), 12).isValid())
                broken = QStringLiteral("not a font");
        } else if (suffix == QLatin1String("json")) {
            QList<InputProblem> jsonProblems;
            if (!readObject(source, jsonProblems)) broken = jsonProblems.constFirst().what;
        }
        if (!broken.isEmpty()) {
            // The copy is skipped before the target is touched, so a packaged file with the same
            // relative path stays in use.
            problems.append({source, {}, broken + QStringLiteral("; left out")});
            continue;
        }
        // The path relative to `base` is kept, so "fonts/a.ttf" lands in "assets/fonts/a.ttf"
        // whichever of the two folder layouts was given, and replaces the packaged file there.
        const QString target = root + QStringLiteral("/assets/") + base.relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        QFile::copy(source, target);
    }
    return root;
}
