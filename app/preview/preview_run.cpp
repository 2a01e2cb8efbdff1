/*
 * Draws the sample pictures in each preset, theme and size on one PreviewScreen and leaves PNG
 * files, a contact sheet, a contrast list and a log in the output folder. Input problems are
 * collected and reported but do not stop the run; a folder that cannot be made or a screen that
 * does not open does. Drawing and the contrast scan stay on the calling thread, while PNG encoding
 * goes to pool threads whose futures are collected after the last picture. The exit code and the
 * summary line are worked out from those futures.
 */
#include "preview_run.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>

#include "brand_input.h"
#include "contact_sheet.h"
#include "contrast_scan.h"
#include "link/service_payloads.h"
#include "preview_screen.h"
#include "sample_pictures.h"
#include "support/di/registry.h"
#include "support/logging/log_outputs.h"

namespace {

// The program's own log of the run, for the designer who wants to know why a view looks off.
class LogFile : public LogOutput {
public:
    // Truncate starts a new log for each run. If the file cannot be opened, it stays closed and
    // output() drops the lines, so the run goes on without a log.
    explicit LogFile(const QString& path) : _file(path) {
        _file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    }
    void output(const OutputEvent& event) override {
        if (!_file.isOpen()) return;
        for (const QString& line : event.lines) _file.write(line.toUtf8() + '\n');
    }

private:
    QFile _file;
};

void report(const QString& text) {
    std::fprintf(stderr, "guest-screen-preview: %s\n", qPrintable(text));
}

QString sizeName(QSize size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Long enough for the counters (2 s) and the fades; the clock is the preview's own.
constexpr int settleAfterContextMs = 2500;
// A change mark fades over 2 s: this early it is nearly full.
constexpr int settleAfterChangeMs = 150;

}  // namespace

int runPreview(const PreviewOptions& options) {
    // mkpath also succeeds when the folder is already there, so a second run writes over pictures
    // of the same name.
    if (!QDir().mkpath(options.outDir)) {
        report(options.outDir + QStringLiteral(": cannot be created"));
        return 1;
    }
    const QDir out(options.outDir);
    // Declared before the screen, so the folder is removed only after the screen, whose
    // preferences file lies in it, has been destroyed.
    QTemporaryDir work;
    QList<InputProblem> problems;
    const QString assetsRoot = prepareAssets(options.assetsDir, work.path(), problems);
    PreviewScreen screen(
        work.path(), assetsRoot,
        std::make_shared<LogFile>(out.filePath(QStringLiteral("preview-log.txt"))));
    // Has to follow the screen's constructor, which fills the registry that acceptBuildConfig
    // looks in, and to precede open(), which loads the view.
    readBuildConfig(options.configPath, &PreviewScreen::acceptBuildConfig, problems);
    for (const InputProblem& problem : problems) report(problem.text());

    di.get<ServicePayloads>()->setData(samplePairing());
    QString error;
    // The list of sizes must not be empty, as constFirst() needs a first element.
    if (!screen.open(options.sizes.constFirst(), error)) {
        report(QStringLiteral("nothing drawn: ") + error);
        return 1;
    }
    // Started after open(), so the time in the summary covers drawing and saving but not the
    // start-up.
    QElapsedTimer took;
    took.start();
    const QList<SamplePicture> pictures = samplePictures();
    QStringList columns;
    for (const SamplePicture& picture : pictures) columns << picture.name;
    ContactSheet sheet(columns);
    QStringList contrastLines;
    QList<QPair<QString, QFuture<bool>>> saves;
    int written = 0;
    int failed = 0;
    for (const QString& preset : options.presets) {
        for (const QString& theme : options.themes) {
            // Set outside the loop over sizes, so the design is changed once for all sizes of a
            // preset and theme. With the default options that is 6 designs in 3 sizes, 18 rounds
            // of 14 pictures, 252 files.
            screen.setDesign(preset, theme);
            for (const QSize size : options.sizes) {
                screen.resize(size);
                const QString folder =
                    preset + QLatin1Char('-') + theme + QLatin1Char('/') + sizeName(size);
                // QImage::save does not create folders, so one such as "basic-light/1024x768" must
                // exist before the first encoder writes to it.
                out.mkpath(folder);
                for (const SamplePicture& picture : pictures) {
                    closeDialogs();
                    // A picture of a change first lets the old context come fully to rest, then
                    // grabs soon after the new one, while the marks still show. openDialog is not
                    // called on this path.
                    if (!picture.contextBefore.isEmpty()) {
                        screen.setContext(picture.contextBefore);
                        screen.settle(settleAfterContextMs);
                        screen.setContext(picture.context);
                        screen.settle(settleAfterChangeMs);
                    } else {
                        screen.setContext(picture.context);
                        // Opened before settling, so that its opening animation has run by the
                        // time of the grab.
                        if (picture.openDialog) picture.openDialog();
                        screen.settle(settleAfterContextMs);
                    }
                    const QImage image = screen.grab();
                    const QString name = folder + QLatin1Char('/') + picture.name;
                    if (image.isNull()) {
                        report(name + QStringLiteral(": could not be drawn"));
                        ++failed;
                        continue;
                    }
                    // Encoding runs beside the drawing of the next picture.
                    const QString path = out.filePath(name + QStringLiteral(".png"));
                    // The lambda holds its own QImage, which shares the pixels, so they outlive
                    // this turn of the loop without a deep copy. For PNG the 80 sets how hard to
                    // compress; the pixels stay exact.
                    saves.append({name, QtConcurrent::run([image, path] {
                                      return image.save(path, "PNG", 80);
                                  })});
                    sheet.add(preset + QLatin1Char('-') + theme + QLatin1Char(' ') + sizeName(size),
                              picture.name, image);
                    // Reads the live items as well as the image, so it has to run before the next
                    // picture changes the screen.
                    for (const ContrastProblem& problem :
                         findContrastProblems(screen.topLayer(), image))
                        contrastLines << problem.line(name);
                }
            }
        }
    }
    closeDialogs();
    for (auto& [name, saved] : saves) {
        // result() blocks until that encoder is done, so after this loop no save is still running.
        if (saved.result()) {
            ++written;
        } else {
            report(name + QStringLiteral(": could not be saved"));
            ++failed;
        }
    }
    if (written > 0)
        sheet.draw().save(out.filePath(QStringLiteral("contact-sheet.png")), "PNG", 80);
    QFile list(out.filePath(QStringLiteral("contrast-problems.txt")));
    if (list.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        for (const QString& line : contrastLines) list.write(line.toUtf8() + '\n');
    // The strings behind qPrintable are temporaries that last until the end of this call; the
    // pointers must not be stored beforehand.
    std::printf(
        "guest-screen-preview: %d pictures written to %s in %.1f s, %lld contrast problems, "
        "%lld input problems%s\n",
        written, qPrintable(QDir::toNativeSeparators(out.absolutePath())), took.elapsed() / 1000.0,
        static_cast<long long>(contrastLines.size()), static_cast<long long>(problems.size()),
        failed ? qPrintable(QStringLiteral(", %1 not drawn").arg(failed)) : "");
    // One saved picture is enough for 0; partial failures show only in the messages and the
    // summary.
    return written > 0 ? 0 : 1;
}
