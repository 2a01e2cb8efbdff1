/*
 * Runs the guest-screen-preview program as a separate process and judges it only from outside:
 * exit code, printed text and the files in its output folder. Each test gives the program a
 * temporary folder, starts it through PreviewRun and reads the results after the process has
 * ended. The brand tests draw good configurations and check the pictures by size, by difference
 * from one another, by colour and by QR code. The input tests feed it broken files and arguments,
 * and check both the messages and whether drawing went on. The lists of presets, themes, sizes and
 * pictures are shared: they build the expected paths, and the totals in the tests follow from
 * their lengths.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <functional>

#include "common/barcode_reading.h"
#include "preview_run.h"

namespace {

const QStringList presets{"basic", "classic", "modern"};
const QStringList themes{"light", "dark"};
const QStringList sizes{"1024x768", "1280x1024", "1920x1080"};
// File names without their extension. The demo test writes the length out as a number: 14 pictures
// in 3 presets, 2 themes and 3 sizes make 14 × 18 = 252, so a name added here changes that total
// too.
const QStringList pictures{
    "01-idle",        "02-order",          "03-order-changed",   "04-client",  "05-anonymous-qr",
    "06-promotions",  "07-recommendation", "08-recommendations", "09-payment", "10-paid",
    "11-retry-alert", "12-connect",        "13-settings-pin",    "14-status"};
// The QR data of the bundled sample order.
const std::string sampleQrData = "https://example.invalid/loyalty/join?terminal=preview";
// One size of the every-option brand, one design of the bad-input runs: enough to see
// that they draw, within the time the suite has.
const QStringList everyOptionFilter{"--sizes", "1280x1024"};
// Leaves the single folder basic-light/1024x768, which is where the bad-input test looks for its
// picture.
const QStringList oneDesignFilter{"--sizes", "1024x768", "--presets", "basic", "--themes", "light"};

// Every expected picture is a PNG of its size, and no two pictures of one design and size
// are the same: each state shows.
void expectPictures(const QString& out, const QStringList& runPresets,
                    const QStringList& runSizes) {
    // Both themes are expected whatever the caller passes, so a run narrowed to one theme cannot
    // be checked here. An ASSERT below leaves this helper at the first unreadable picture, but the
    // calling test goes on.
    for (const QString& preset : runPresets)
        for (const QString& theme : themes)
            for (const QString& size : runSizes) {
                const QString folder = QStringLiteral("%1/%2-%3/%4").arg(out, preset, theme, size);
                // Starts empty for each design and size: pictures are compared only within their
                // own folder, so two designs may share a picture.
                QSet<QByteArray> seen;
                for (const QString& picture : pictures) {
                    const QString path = folder + QLatin1Char('/') + picture + ".png";
                    QImageReader reader(path);
                    ASSERT_TRUE(reader.canRead()) << path.toStdString();
                    EXPECT_EQ(QStringLiteral("%1x%2")
                                  .arg(reader.size().width())
                                  .arg(reader.size().height()),
                              size)
                        << path.toStdString();
                    // One encoder writes them all: equal pictures would be equal files.
                    QFile file(path);
                    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                    // The digest serves only as a short key for comparing whole files, so the set
                    // needn't hold every picture's bytes.
                    const QByteArray hash =
                        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
                    EXPECT_FALSE(seen.contains(hash))
                        << path.toStdString() << " is the same as an earlier picture";
                    seen.insert(hash);
                }
            }
}

// Pixels of exactly this colour: the flat areas of a bundled sample picture survive scaling.
int pixelsOf(const QImage& image, QRgb colour) {
    // Format_RGB32 reads back as opaque, so `colour` has to carry the alpha FF, as in 0xFFB3D4FC.
    // A picture that did not load has no rows and counts 0, which fails the callers' "more than
    // 500" checks.
    const QImage plain = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            count += (plain.pixel(x, y) | 0xFF000000u) == colour;
    return count;
}

// The marker for an unopened file keeps a missing report apart from an empty one. The demo test
// wants the report present and empty; in the every-option test the marker would be one line
// without tabs and fail the check for four parts.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                          : QStringLiteral("<missing>");
}

// The product's demo brand in every preset, theme and size: every picture, each state its
// own, no text below the minimum contrast, the anonymous guest's QR code readable.
TEST(BrandPreview, TheDemoBrandDrawsEveryPictureReadably) {
    QTemporaryDir folder;
    PreviewRun demo;
    demo.out = folder.filePath("demo");
    demo.run(previewArguments(sourcePath("assets/build_config.json"), demo.out));
    ASSERT_EQ(demo.exitCode, 0) << demo.stderrText.toStdString();
    EXPECT_FALSE(demo.stderrText.contains("guest-screen-preview:"))
        << "the demo brand has no problems: " << demo.stderrText.toStdString();
    // Runs without filters, so all 3 × 2 × 3 = 18 combinations must be there.
    expectPictures(demo.out, presets, sizes);
    EXPECT_EQ(readText(demo.out + "/contrast-problems.txt"), QString());
    const QImage sheet(demo.out + "/contact-sheet.png");
    // Lower bounds for a grid of 14 pictures by 18 designs and sizes: wider than 2800 and higher
    // than 2700 pixels.
    EXPECT_GT(sheet.width(), 14 * 200);
    EXPECT_GT(sheet.height(), 18 * 150);
    EXPECT_TRUE(demo.stdoutText.contains("252 pictures written")) << demo.stdoutText.toStdString();
    EXPECT_TRUE(demo.stdoutText.contains("0 contrast problems")) << demo.stdoutText.toStdString();
    // The remote pictures come from the bundled samples: the slide, the client's photo and the
    // dishes show, not their placeholders.
    const QString basic = demo.out + "/basic-light/1920x1080/";
    EXPECT_GT(pixelsOf(QImage(basic + "04-client.png"), 0xFFB3D4FC), 500) << "client photo";
    EXPECT_GT(pixelsOf(QImage(basic + "08-recommendations.png"), 0xFFE6F4E1), 500) << "salad";
    EXPECT_GT(pixelsOf(QImage(basic + "07-recommendation.png"), 0xFFF3E3CF), 500) << "tiramisu";
    for (const QString& preset : presets)
        for (const QString& theme : themes)
            for (const QString& size : sizes) {
                const QString path = QStringLiteral("%1/%2-%3/%4/05-anonymous-qr.png")
                                         .arg(demo.out, preset, theme, size);
                // The whole list is compared, so a second code in the picture or a single changed
                // character fails as well as an unreadable one.
                EXPECT_EQ(readQrCodes(QImage(path)),
                          QStringList{QString::fromStdString(sampleQrData)})
                    << path.toStdString();
            }
}

// A brand that sets every design option draws at one size; its white button texts on amber
// are listed, each line naming picture, text, colours and ratio.
TEST(BrandPreview, ABrandWithEveryOptionDrawsAndItsContrastProblemsAreListed) {
    QTemporaryDir folder;
    PreviewRun everyOption;
    everyOption.out = folder.filePath("every-option");
    everyOption.run(previewArguments(sourcePath("tests/preview/fixtures/every_option.json"),
                                     everyOption.out, everyOptionFilter));
    ASSERT_EQ(everyOption.exitCode, 0) << everyOption.stderrText.toStdString();
    EXPECT_FALSE(everyOption.stderrText.contains("guest-screen-preview:"))
        << everyOption.stderrText.toStdString();
    // Has to name the same size as everyOptionFilter. Presets and themes are not filtered, so six
    // folders of 14 pictures are checked.
    expectPictures(everyOption.out, presets, {"1280x1024"});
    const QStringList problems =
        readText(everyOption.out + "/contrast-problems.txt").split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(problems.isEmpty());
    for (const QString& line : problems) {
        // Tab-separated: the picture's path below the output folder without ".png", the text, the
        // two colours, the ratio.
        const QStringList parts = line.split('\t');
        ASSERT_EQ(parts.size(), 4) << line.toStdString();
        EXPECT_TRUE(QFile::exists(everyOption.out + "/" + parts[0] + ".png")) << line.toStdString();
        EXPECT_TRUE(parts[2].contains(QRegularExpression("^#[0-9a-f]{6} on #[0-9a-f]{6}$")))
            << line.toStdString();
        // Only what stands before the first space is read as the number; words may follow it.
        EXPECT_LT(parts[3].section(' ', 0, 0).toDouble(), 2.0) << line.toStdString();
    }
}

// Read anew on each call, so a case can spoil its own copy without touching another's.
QJsonObject demoConfig() {
    QFile file(sourcePath("assets/build_config.json"));
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Creates the parent folders first, since the cases write into subfolders that do not exist yet.
// The file is closed on return, so its bytes are written out before the program starts. It returns
// nothing because ASSERT_TRUE needs a void function.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// What a designer may hand in wrongly: each problem is named on stderr with its file and key,
// and whatever can be drawn still is.
TEST(BrandPreviewInput, BadInputIsReportedAndTheRestIsDrawn) {
    // One bad input and what the program must make of it. The exit code is 0 where pictures are
    // still drawn, 2 where the arguments are refused and 1 where the output folder cannot be made.
    struct Case {
        const char* name;
        // Writes the input into the folder; the arguments after the output folder's.
        std::function<QStringList(const QDir&)> prepare;
        int exitCode;
        QStringList reported;  // parts of stderr
        bool draws;
    };
    const auto config = [](const QDir& dir, const QByteArray& bytes) {
        write(dir.filePath("build_config.json"), bytes);
        return QStringList{"--config", dir.filePath("build_config.json")};
    };
    const std::vector<Case> cases = {
        {"not JSON",
         [&](const QDir& dir) { return config(dir, "{\"general_config\": {\"title\": "); },
         0,
         {"build_config.json: not JSON: ", "drawn with the default design"},
         true},
        {"wrong types",
         [&](const QDir& dir) {
             QJsonObject brand = demoConfig();
             // toObject() hands out copies, so the changed objects are put back from the inside
             // out: design into general, general into brand. Without that the file would hold the
             // unspoiled demo brand.
             QJsonObject general = brand["general_config"].toObject();
             QJsonObject design = general["config"].toObject();
             design["color_styles"] = QJsonObject{{"general", 12}};
             design["button_border_radius"] = "twelve";
             general["config"] = design;
             brand["general_config"] = general;
             QJsonObject place{{"name", "L"}, {"brands", "Demo"}};
             brand["localizations"] = QJsonArray{place};
             return config(dir, json(brand));
         },
         0,
         {"general_config.config.color_styles.general: expected a text, found the number 12",
          "localizations[0].brands: expected a list, found the text \"Demo\"",
          "general_config.config.button_border_radius: expected a number, found the text "
          "\"twelve\"; ignored"},
         true},
        {"10 MB of texts",
         [&](const QDir& dir) {
             QJsonObject brand = demoConfig();
             // 10 × 1024 × 1024 = 10485760 characters, the number the message must give. It counts
             // characters, not bytes: this letter takes two bytes in UTF-8, so the file is about
             // twice as large.
             brand["texts_model"] = QJsonObject{{"orderTitle", QString(10 * 1024 * 1024, u'Ж')}};
             return config(dir, json(brand));
         },
         0,
         {"texts_model.orderTitle: a text of 10485760 characters, cut to 2000"},
         true},
        {"broken pictures and fonts",
         [&](const QDir& dir) {
             write(dir.filePath("assets/images/broken.png"), QByteArray(300, '\x7f'));
             write(dir.filePath("assets/fonts/Brand-Bold.ttf"), "not a font");
             write(dir.filePath("assets/build_assets.json"), "{\"promo_basic\": ");
             // The configuration itself is the intact demo brand, so the problems reported come
             // from the assets folder.
             return QStringList{"--assets", dir.filePath("assets")} +
                    config(dir, json(demoConfig()));
         },
         0,
         {"images/broken.png: not a picture", "fonts/Brand-Bold.ttf: not a font",
          "build_assets.json: not JSON"},
         true},
        {"unknown option",
         [&](const QDir& dir) {
             return QStringList{"--colour", "red"} + config(dir, "{}");
         },
         2,
         {"unknown option '--colour'", "--help"},
         false},
        {"no configuration named",
         [](const QDir&) { return QStringList{}; },
         2,
         {"--config FILE is required"},
         false},
        {"nowhere to write",
         [&](const QDir& dir) {
             write(dir.filePath("taken"), "a file, not a folder");
             // This second "--out" follows the one the loop puts first. The case relies on the
             // later one counting, because the loop's own folder could be created. A folder below
             // "taken" cannot, as "taken" is a file.
             return QStringList{"--out", dir.filePath("taken/pictures")} + config(dir, "{}");
         },
         1,
         {"cannot be created"},
         false},
    };
    // The cases run side by side.
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    // Sized once before anything starts; each run keeps its index, which is also that of its case
    // and its temporary folder.
    std::vector<PreviewRun> runs(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Held until the test ends, because destroying a QTemporaryDir deletes the folder the
        // running program reads from and writes to.
        dirs.push_back(std::make_unique<QTemporaryDir>());
        runs[i].out = dirs.back()->filePath("out");
        // The case writes its input while the arguments are being put together, so the files are
        // in place before the process starts.
        runs[i].start(QStringList{"--out", runs[i].out} +
                      cases[i].prepare(QDir(dirs.back()->path())) + oneDesignFilter);
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        PreviewRun& run = runs[i];
        SCOPED_TRACE(c.name);
        // Waits for this run only; the others keep working meanwhile. A run that crashes or is
        // killed at the time limit gets exit code -1, which no case expects.
        run.finish();
        EXPECT_EQ(run.exitCode, c.exitCode) << run.stderrText.toStdString();
        for (const QString& part : c.reported)
            EXPECT_TRUE(run.stderrText.contains(part)) << part.toStdString() << " not in:\n"
                                                       << run.stderrText.toStdString();
        // One picture stands for the whole run. Where nothing should be drawn, its absence is
        // checked just as strictly.
        EXPECT_EQ(QFile::exists(run.out + "/basic-light/1024x768/14-status.png"), c.draws);
    }
}

TEST(BrandPreviewInput, HelpNamesEveryOption) {
    PreviewRun run;
    // Given alone, without the otherwise required --config, and still expected to succeed.
    run.run({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--config", "--assets", "--out", "--presets", "--themes", "--sizes"})
        EXPECT_TRUE(run.stdoutText.contains(option)) << option;
}

}  // namespace
