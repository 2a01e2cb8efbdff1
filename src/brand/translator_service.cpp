/*
 * Turns the tab-separated translation asset into a list of languages and rows of texts.
 * readTranslate() loads the bytes, read() decodes them, and parse() walks the lines. A header line
 * sets the languages and the lines after it are matched to them by column, so the header has to
 * come first.
 */
#include "brand/translator_service.h"

#include <QStringDecoder>

#include "brand/asset_bundle.h"

namespace {

const QString headerStart = QStringLiteral("Ключ");

QString languageName(QString cell) {
    return cell.toLower().trimmed().replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

QString cellText(QString cell) {
    cell.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    // Lines are split on the line feed alone, so in a CRLF file the last cell still ends with a
    // carriage return.
    if (cell.endsWith(QLatin1Char('\r'))) cell.chop(1);
    return cell;
}

// Spaces inside the key go too: "app title" becomes "apptitle". trimmed() then takes the carriage
// return off a line that has only a key.
QString rowKey(QString cell) {
    cell.remove(QLatin1Char('\t'));
    cell.remove(QLatin1Char(' '));
    return cell.trimmed();
}

}  // namespace

QCoro::Task<ReadTranslateFileResult> TranslatorService::readTranslate() {
    const QString path = QString::fromLatin1(assetPath);
    const std::optional<QByteArray> bytes = AssetBundle::current()->load(path);
    if (!bytes) throw TranslateFileError(QStringLiteral("Asset not found: ") + path);
    co_return read(*bytes);
}

ReadTranslateFileResult TranslatorService::read(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder does its work when its result is converted to QString, so hasError() means
    // something only after this line.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw TranslateFileError(QStringLiteral("Asset is not UTF-8: ") +
                                 QString::fromLatin1(assetPath));
    return parse(text);
}

ReadTranslateFileResult TranslatorService::parse(const QString& text) {
    ReadTranslateFileResult result;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        try {
            if (line.startsWith(headerStart)) {
                QStringList languages;
                for (const QString& cell : line.split(QLatin1Char('\t')))
                    languages << languageName(cell);
                // The first cell heads the key column. Without it, language i belongs to cell i +
                // 1 of a row.
                languages.removeFirst();
                result.languages = languages;
                continue;
            }
            const QStringList cells = line.split(QLatin1Char('\t'));
            TranslateRow row;
            row.key = rowKey(cells.value(0));
            if (row.key.isEmpty()) continue;
            for (qsizetype i = 0; i < result.languages.size(); ++i) {
                const QString& language = result.languages.at(i);
                // With languages ru and en, a line of a key and one text has 2 cells: ru takes
                // cell 1, while en would need cell 2 and is listed as missing.
                if (i + 1 < cells.size()) {
                    row.texts.insert(language, cellText(cells.at(i + 1)));
                } else {
                    row.texts.insert(language, QString());
                    row.missingLanguages << language;
                }
            }
            result.rows << row;
        } catch (const std::exception&) {
            if (!line.isEmpty())
                result.error += QStringLiteral("Неверный формат [") + line + QStringLiteral("]\n");
        }
    }
    return result;
}
