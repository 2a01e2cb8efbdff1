/*
 * Turns the arguments into a PreviewOptions that says what to do: run, print the help, or report
 * an error with its text. parse() goes through the arguments once from left to right and stops at
 * the first help request or mistake. List values go through listOf and sizesOf, which return
 * nothing if a single item is wrong, so a list is taken whole or refused.
 */
#include "preview_options.h"

#include <QRegularExpression>

namespace {

const QString helpText = QStringLiteral(
    "Usage: guest-screen-preview --config FILE --out DIR [options]\n"
    "Draws every picture of the guest screen from built-in sample orders, offscreen, for a\n"
    "brand build configuration, and lists the texts that do not read on their ground.\n"
    "\n"
    "  --config FILE      the brand build configuration (build_config.json)\n"
    "  --assets DIR       brand assets laid over the packaged ones (fonts/, images/, ...)\n"
    "  --out DIR          where the pictures go: <preset>-<theme>/<W>x<H>/<NN-picture>.png,\n"
    "                     contact-sheet.png, contrast-problems.txt, preview-log.txt\n"
    "  --presets LIST     comma-separated, of basic,classic,modern (default: all)\n"
    "  --themes LIST      comma-separated, of light,dark (default: both)\n"
    "  --sizes LIST       comma-separated WxH (default: 1024x768,1280x1024,1920x1080)\n"
    "  --help             this text\n"
    "\n"
    "Problems with the configuration or the assets are reported on stderr and what can be\n"
    "drawn is drawn; the exit code is 1 only when no picture was written, 2 for a wrong\n"
    "command line.\n");

PreviewOptions failed(const QString& text) {
    PreviewOptions options;
    options.action = PreviewOptions::Action::error;
    options.text = text;
    return options;
}

// Every item of a comma-separated list must be one of `allowed`.
std::optional<QStringList> listOf(const QString& value, const QStringList& allowed) {
    // Names are trimmed and lower-cased, and repeats are dropped with the first position kept: "
    // Dark,light,dark" gives dark, light. A value with no items, such as ",", is refused.
    QStringList items;
    for (const QString& item : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = item.trimmed().toLower();
        if (!allowed.contains(name)) return std::nullopt;
        if (!items.contains(name)) items << name;
    }
    if (items.isEmpty()) return std::nullopt;
    return items;
}

std::optional<QList<QSize>> sizesOf(const QString& value) {
    // Three or four digits a side with a small "x" between them, so nothing above 9999 gets
    // through. "300x400" fits the pattern but fails the 320x240 minimum below.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{3,4})x(\\d{3,4})\\s*$"));
    QList<QSize> sizes;
    for (const QString& item : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = pattern.match(item);
        if (!match.hasMatch()) return std::nullopt;
        const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
        if (size.width() < 320 || size.height() < 240) return std::nullopt;
        if (!sizes.contains(size)) sizes << size;
    }
    if (sizes.isEmpty()) return std::nullopt;
    return sizes;
}

}  // namespace

PreviewOptions PreviewOptions::parse(const QStringList& arguments) {
    PreviewOptions options;
    // The options that take a value. The final else of the chain below treats whatever is left of
    // this list as --sizes, so a new option needs its own branch as well as an entry here.
    const QStringList valued{"--config", "--assets", "--out", "--presets", "--themes", "--sizes"};
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        QString value;
        bool hasValue = false;
        // Split at the first equals sign only: "--out=a=b" gives the name "--out" and the value
        // "a=b".
        if (const qsizetype equals = name.indexOf(QLatin1Char('='));
            name.startsWith("--") && equals > 0) {
            value = name.mid(equals + 1);
            name = name.left(equals);
            hasValue = true;
        }
        // Help needs neither --config nor --out, but a mistake further left on the command line is
        // reported instead of it.
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            options.action = Action::help;
            options.text = helpText;
            return options;
        }
        if (!valued.contains(name)) return failed(QStringLiteral("unknown option '%1'").arg(name));
        if (!hasValue) {
            if (i + 1 >= arguments.size())
                return failed(QStringLiteral("%1 needs a value").arg(name));
            // The next argument is taken whatever it looks like, so "--out --help" sets the folder
            // to "--help". An option given twice keeps its last value.
            value = arguments[++i];
        }
        if (name == QLatin1String("--config")) {
            options.configPath = value;
        } else if (name == QLatin1String("--assets")) {
            options.assetsDir = value;
        } else if (name == QLatin1String("--out")) {
            options.outDir = value;
        } else if (name == QLatin1String("--presets")) {
            const auto presets = listOf(value, {"basic", "classic", "modern"});
            if (!presets) return failed(QStringLiteral("--presets takes basic,classic,modern"));
            options.presets = *presets;
        } else if (name == QLatin1String("--themes")) {
            const auto themes = listOf(value, {"light", "dark"});
            if (!themes) return failed(QStringLiteral("--themes takes light,dark"));
            options.themes = *themes;
        } else {
            const auto sizes = sizesOf(value);
            if (!sizes) return failed(QStringLiteral("--sizes takes WxH[,WxH...], e.g. 1024x768"));
            options.sizes = *sizes;
        }
    }
    // Checked after the loop because options may come in any order. This also catches an empty
    // value, as in "--config=".
    if (options.configPath.isEmpty()) return failed(QStringLiteral("--config FILE is required"));
    if (options.outDir.isEmpty()) return failed(QStringLiteral("--out DIR is required"));
    return options;
}
