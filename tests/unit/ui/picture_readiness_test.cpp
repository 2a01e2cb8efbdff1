#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTcpServer>
#include <memory>

#include "common/test_support.h"
#include "ui/controls/picture_readiness.h"

namespace {

// A page is ready to turn in once no picture anywhere under it is still loading; one that
// failed, has nothing to load or sits under a hidden item does not hold the turn. A picture
// hiding itself while it loads still does.
TEST(PictureReadiness, APageIsReadyOnceNoPictureUnderItIsLoading) {
    QTcpServer silent;  // takes the picture's request and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(QStringLiteral(R"(
        import QtQuick
        Item {
            Item { objectName: "plain"; Rectangle { width: 10; height: 10 } }
            Item { objectName: "nothingToLoad"; Image {} }
            Item { objectName: "failed"; Image { source: "file:///nonexistent/picture.png" } }
            Item {
                objectName: "loading"
                Item { Item { Image { source: "http://127.0.0.1:%1/slow.png" } } }
                Image { source: "file:///nonexistent/other.png" }
            }
            Item {
                objectName: "hidingWhileLoading"
                Image { visible: false; source: "http://127.0.0.1:%1/slow.png?hiding" }
            }
            Item {
                objectName: "hidden"
                Item { visible: false; Image { source: "http://127.0.0.1:%1/slow.png?hidden" } }
            }
        })")
                          .arg(silent.serverPort())
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/test/Readiness.qml")));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));

    const struct {
        const char* page;
        bool settled;
    } cases[] = {{"plain", true},    {"nothingToLoad", true},       {"failed", true},
                 {"loading", false}, {"hidingWhileLoading", false}, {"hidden", true}};
    for (const auto& c : cases)
        EXPECT_EQ(PictureReadiness::settled(root->findChild<QQuickItem*>(c.page)), c.settled)
            << c.page;
    EXPECT_FALSE(PictureReadiness::settled(qobject_cast<QQuickItem*>(root.get())));
    EXPECT_TRUE(PictureReadiness::settled(nullptr)) << "no page made yet";
}

}  // namespace
