#include <gtest/gtest.h>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "brand/service_display_scale.h"
#include "brand/service_tavlen_design.h"
#include "common/test_support.h"
#include "render/pixel_probes.h"
#include "shell/app.h"
#include "shell/config_product.h"
#include "support/di/registry.h"
#include "support/logging/log_outputs.h"
#include "ui/controls/remote_images.h"

namespace {

// What the gallery must show in one preset and theme, from the preset colour tables.
struct GalleryCase {
    const char* preset;
    const char* theme;
    QSize size;
    QRgb background;   // the page the home screen draws: "plain_1", classic "basic_3", modern
                       // "basic_1"
    QRgb primaryFill;  // enabled button
    QRgb disabledFill;
    QRgb divider;
    QRgb emphasisedDivider;
    QRgb error;
    QRgb iconTint;  // default icon colour
};

std::ostream& operator<<(std::ostream& out, const GalleryCase& c) {
    return out << c.preset << '_' << c.theme << '_' << c.size.width() << 'x' << c.size.height();
}

// The modern veil: "plain_1" at alpha 26 over the disabled fill.
constexpr QRgb veiled(QRgb fill, QRgb veil) {
    auto mix = [](int under, int over) { return (under * 229 + over * 26 + 127) / 255; };
    return qRgb(mix(qRed(fill), qRed(veil)), mix(qGreen(fill), qGreen(veil)),
                mix(qBlue(fill), qBlue(veil)));
}

const QSize kReference(1024, 768);
const QSize kWide(1920, 1080);

const GalleryCase kCases[] = {
    {"basic", "light", kReference, 0xFEFEFE, 0xFF1E1E, 0xF8F8F8, 0xD8D8D8, 0xD8D8D8, 0xFF1E1E,
     0x101010},
    {"basic", "dark", kReference, 0x000000, 0xFF4040, 0x202020, 0x646464, 0x646464, 0xFF1E1E,
     0xF8F8F8},
    {"classic", "light", kReference, 0xF8F8F8, 0x977C2C, 0x625225, 0x625225, 0x625225, 0xD15555,
     0x303030},
    {"classic", "dark", kReference, 0x080808, 0xD1B155, 0x625225, 0x625225, 0x625225, 0xD15555,
     0xD8D8D8},
    {"modern", "light", kReference, 0xF0F0F0, 0xFFDC60, veiled(0x583030, 0x000000), 0xD0D0D0,
     0x202020, 0x7F0000, 0x202020},
    {"modern", "dark", kReference, 0x202020, 0xCB552A, veiled(0xA34522, 0xFFFFFF), 0xD0D0D0,
     0xF0F0F0, 0xFF4343, 0xF0F0F0},
    {"basic", "light", kWide, 0xFEFEFE, 0xFF1E1E, 0xF8F8F8, 0xD8D8D8, 0xD8D8D8, 0xFF1E1E, 0x101010},
};

bool near(QRgb a, QRgb b, int tolerance = 3) {
    return nearColour(a, b, tolerance);
}

std::string hex(QRgb rgb) {
    return QColor(rgb).name().toStdString();
}

class ControlsGallery : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home = new QTemporaryDir;
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        startAppServices(home->path());
        // The gallery shows the presets themselves, not the packaged brand's colours.
        di.get<ServiceTavlenDebug>()->setUseDefaultConfig(true);
        view = new QQuickView;
        prepareViewEngine(*view->engine());
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setSource(QUrl(QStringLiteral("qrc:/test/ControlsGallery.qml")));
        // Reported by every test: a failure here would only skip them.
        for (const auto& error : view->errors()) loadErrors += error.toString() + '\n';
    }
    static void TearDownTestSuite() {
        // No binding of any control failed (QML warnings are logged as unhandled errors).
        QStringList lines;
        for (const auto& event : di.get<LimitedConsoleOutput>()->getCash()) lines << event.lines;
        const QStringList failures = lines.filter("Unhandled error");
        EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
        delete view;
        view = nullptr;
        delete home;
    }

    // Switches the live design the way the debug screen does and waits for the frame.
    static void applyDesign(const GalleryCase& c) {
        di.get<ServiceDisplayScale>()->init(QSizeF(c.size), 1.0);
        const auto design = di.get<ServiceTavlenDesign>();
        design->setDesignConfigType(QString::fromLatin1(c.preset));
        design->setDesignConfigColor(QString::fromLatin1(c.theme));
    }

    static QImage showAndGrab(const GalleryCase& c) {
        view->resize(c.size);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view, 5000));
        applyDesign(c);
        // The buttons animate their colour for 200 ms of animation time, which runs slower
        // than the clock when software rendering is slow.
        const auto settled = [](const char* name) {
            QQuickItem* button = item(name);
            QQuickItem* surface = find(button, QStringLiteral("buttonSurface"));
            return surface->property("color") == button->property("fillColor");
        };
        EXPECT_TRUE(waitUntil(
            [&] { return settled("galleryButtonEnabled") && settled("galleryButtonDisabled"); }));
        QTest::qWait(50);
        return view->grabWindow();
    }

    // Searches the visual tree: items made by a Repeater are not QObject children.
    static QQuickItem* find(QQuickItem* root, const QString& name) {
        if (root->objectName() == name) return root;
        for (QQuickItem* child : root->childItems())
            if (QQuickItem* found = find(child, name)) return found;
        return nullptr;
    }

    static QQuickItem* item(const char* name) {
        QQuickItem* found = find(view->rootObject(), QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Screen rectangle of an item (the window has device pixel ratio 1 under Xvfb).
    static QRect area(QQuickItem* it) {
        return it->mapRectToScene(QRectF(0, 0, it->width(), it->height())).toAlignedRect();
    }

    static QRgb pixelAtCentre(const QImage& shot, QQuickItem* it) {
        const QPointF centre = it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
        return shot.pixel(int(centre.x()), int(centre.y())) & RGB_MASK;
    }

    static int countNear(const QImage& shot, const QRect& rect, QRgb colour, int tolerance = 40) {
        return ::countNear(shot, rect, colour, tolerance);
    }

    static inline QTemporaryDir* home = nullptr;
    static inline QQuickView* view = nullptr;
    static inline QString loadErrors;
};

class ControlsGalleryRender : public ControlsGallery,
                              public ::testing::WithParamInterface<GalleryCase> {};

TEST_P(ControlsGalleryRender, DrawsEveryControlInThePresetColours) {
    const GalleryCase& c = GetParam();
    ASSERT_TRUE(loadErrors.isEmpty()) << loadErrors.toStdString();
    ASSERT_NE(view->rootObject(), nullptr);
    const QImage shot = showAndGrab(c);
    ASSERT_EQ(shot.size(), c.size);
    QDir().mkpath(GS_ARTIFACTS_DIR);
    const QString name = QStringLiteral("%1/gallery_%2_%3%4.png")
                             .arg(GS_ARTIFACTS_DIR, c.preset, c.theme,
                                  c.size == kReference ? QString() : QStringLiteral("_1920x1080"));
    EXPECT_TRUE(shot.save(name));

    EXPECT_EQ(hex(shot.pixel(2, 2) & RGB_MASK), hex(c.background));

    // Buttons: fill sampled beside the title, and a title drawn in the text colour.
    QQuickItem* enabled = item("galleryButtonEnabled");
    QQuickItem* disabled = item("galleryButtonDisabled");
    ASSERT_TRUE(enabled && disabled);
    const QRect button = area(enabled);
    const QPoint besideTitle(button.left() + 5, button.center().y());
    EXPECT_EQ(hex(shot.pixel(besideTitle) & RGB_MASK), hex(c.primaryFill));
    EXPECT_EQ(find(enabled, QStringLiteral("buttonSurface"))->property("radius").toReal(),
              c.preset == std::string("basic") ? 4.0 : 0.0);
    const QRect disabledArea = area(disabled);
    EXPECT_TRUE(
        near(shot.pixel(disabledArea.left() + 5, disabledArea.center().y()), c.disabledFill, 2))
        << hex(shot.pixel(disabledArea.left() + 5, disabledArea.center().y()));
    const QRect inner = button.adjusted(8, 4, -8, -4);
    const int titlePixels =
        inner.width() * inner.height() - countNear(shot, inner, c.primaryFill, 24);
    EXPECT_GT(titlePixels, 40) << "no title drawn on the button";
    // An empty title draws nothing but keeps the height.
    QQuickItem* empty = item("galleryButtonEmpty");
    ASSERT_TRUE(empty);
    EXPECT_DOUBLE_EQ(empty->height(), enabled->height());
    const QRect emptyArea = area(empty).adjusted(3, 3, -3, -3);
    EXPECT_EQ(countNear(shot, emptyArea, c.primaryFill, 3), emptyArea.width() * emptyArea.height());

    // Dividers.
    QQuickItem* divider = item("galleryDivider");
    QQuickItem* emphasised = item("galleryDividerEmphasised");
    QQuickItem* vertical = item("galleryDividerVertical");
    ASSERT_TRUE(divider && emphasised && vertical);
    EXPECT_EQ(hex(pixelAtCentre(shot, divider)), hex(c.divider));
    EXPECT_EQ(hex(pixelAtCentre(shot, emphasised)), hex(c.emphasisedDivider));
    EXPECT_EQ(hex(pixelAtCentre(shot, vertical)), hex(c.divider));

    // The field in error has an error-coloured underline and shows its label.
    QQuickItem* errorField = item("galleryFieldError");
    ASSERT_TRUE(errorField);
    auto* underline = errorField->findChild<QQuickItem*>(QStringLiteral("fieldUnderline"));
    auto* label = errorField->findChild<QQuickItem*>(QStringLiteral("fieldLabel"));
    ASSERT_TRUE(underline && label);
    EXPECT_EQ(hex(pixelAtCentre(shot, underline)), hex(c.error));
    EXPECT_GT(countNear(shot, area(label), c.error, 60), 10) << "error label not drawn";

    // Icons are painted in the default tint.
    QQuickItem* gear = item("galleryIcon_settings.32");
    ASSERT_TRUE(gear);
    const QRect gearArea = area(gear);
    EXPECT_GT(countNear(shot, gearArea, c.iconTint, 8), gearArea.width() * gearArea.height() / 4);

    // The default indicator turns a grid; the brand one shows its picture.
    EXPECT_TRUE(
        item("galleryProgressDefault")->findChild<QQuickItem*>("progressGrid")->isVisible());
    QQuickItem* brand = item("galleryProgressBrand");
    EXPECT_EQ(brand->property("kind").toString().toStdString(), "vector");
    EXPECT_FALSE(brand->findChild<QQuickItem*>("progressGrid")->isVisible());
    // A named picture that is not packaged draws nothing at all.
    QQuickItem* missing = item("galleryProgressMissing");
    for (const char* part : {"progressGrid", "brandPreloader", "brandPreloaderVector"})
        EXPECT_FALSE(missing->findChild<QQuickItem*>(part)->isVisible()) << part;
}

TEST_F(ControlsGallery, ButtonsRunOneActionAtATimeAfterThePressAndIgnoreTapsWhenDisabled) {
    ASSERT_TRUE(loadErrors.isEmpty()) << loadErrors.toStdString();
    ASSERT_NE(view->rootObject(), nullptr);
    showAndGrab(kCases[0]);
    QObject* gallery = view->rootObject();
    QQuickItem* busy = item("galleryButtonBusy");
    QQuickItem* disabled = item("galleryButtonDisabled");
    ASSERT_TRUE(busy && disabled);
    QQuickItem* press = find(busy, QStringLiteral("hapticWidget"));
    const auto taps = [&] { return gallery->property("busyTaps").toInt(); };
    const auto click = [](QQuickItem* it) {
        QTest::mouseClick(view, Qt::LeftButton, {}, area(it).center());
    };

    // The button shrinks first; the action starts once the press animation has run.
    click(busy);
    ASSERT_TRUE(waitUntil([&] { return press->property("pressValue").toReal() > 0; }));
    EXPECT_EQ(taps(), 0);
    ASSERT_TRUE(waitUntil([&] { return taps() == 1; }));
    EXPECT_TRUE(busy->property("busy").toBool());
    EXPECT_TRUE(waitUntil([&] { return press->property("pressValue").toReal() == 0; }));

    // A tap while the action is pending does nothing.
    click(busy);
    QTest::qWait(400);
    EXPECT_EQ(taps(), 1);

    // A failing action clears the busy flag; the next tap runs the action again.
    QMetaObject::invokeMethod(gallery, "failBusyAction");
    ASSERT_TRUE(waitUntil([&] { return !busy->property("busy").toBool(); }));
    click(busy);
    EXPECT_TRUE(waitUntil([&] { return taps() == 2; }));
    QMetaObject::invokeMethod(gallery, "failBusyAction");

    click(disabled);
    QTest::qWait(400);
    EXPECT_EQ(gallery->property("disabledTaps").toInt(), 0);
}

TEST_F(ControlsGallery, FieldUnderlineFollowsFocusButErrorWins) {
    ASSERT_TRUE(loadErrors.isEmpty()) << loadErrors.toStdString();
    ASSERT_NE(view->rootObject(), nullptr);
    showAndGrab(kCases[0]);
    QQuickItem* filled = item("galleryFieldFilled");
    QQuickItem* error = item("galleryFieldError");
    ASSERT_TRUE(filled && error);
    const auto underline = [](QQuickItem* field) {
        return find(field, QStringLiteral("fieldUnderline"))->property("color").value<QColor>();
    };
    EXPECT_EQ(underline(filled), QColor(0xD8D8D8));  // the given colour, basic "basic_2"
    QTest::mouseClick(view, Qt::LeftButton, {}, area(filled).center());
    ASSERT_TRUE(waitUntil([&] { return find(filled, "fieldInput")->hasActiveFocus(); }));
    EXPECT_EQ(underline(filled), QColor(0x101010));  // focused: basic "basic_3"
    QTest::mouseClick(view, Qt::LeftButton, {}, area(error).center());
    ASSERT_TRUE(waitUntil([&] { return find(error, "fieldInput")->hasActiveFocus(); }));
    EXPECT_EQ(underline(error), QColor(0xFF1E1E));  // "error", focused or not
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClick(view, Qt::Key_7);
    EXPECT_EQ(error->property("text").toString(), "00007");
}

// Nothing moves, nothing is drawn: the overlay's endless rotation must not keep the scene
// rendering frames while the overlay is hidden.
// (Its own suite: the gallery's turning indicators would keep every window rendering.)
TEST(QuietScene, AHiddenProgressOverlayRendersNoFrames) {
    QTemporaryDir home;
    startAppServices(home.path());
    QQmlEngine engine;
    prepareViewEngine(engine);
    QQmlComponent component(&engine);
    component.setData(R"(
import GuestScreen.Controls
import QtQuick
Window {
    property alias shown: overlay.shown
    width: 400
    height: 300
    visible: true
    AppProgressDialog { id: overlay; anchors.fill: parent; shown: false }
})",
                      QUrl(QStringLiteral("qrc:/test/QuietOverlay.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 5000));
    int frames = 0;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&] { ++frames; });
    QTest::qWait(300);
    frames = 0;
    QTest::qWait(700);
    EXPECT_LE(frames, 1) << "frames rendered while nothing moves";

    // The counter does see animation frames: shown, the indicator turns.
    window->setProperty("shown", true);
    frames = 0;
    QTest::qWait(700);
    EXPECT_GT(frames, 5);
    window.reset();
    di.reset();
}

INSTANTIATE_TEST_SUITE_P(PresetsAndThemes, ControlsGalleryRender, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::ostringstream name;
                             name << info.param;
                             return name.str();
                         });

}  // namespace
