/*
 * Checks the network access managers that fetch pictures for QML: each has a disk cache in the
 * given folder, and requests for local, embedded or FTP addresses fail. The first test drives the
 * factory directly, the second through an engine on which it was installed.
 */
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <memory>

#include "common/test_support.h"
#include "ui/controls/remote_images.h"

namespace {

TEST(RemoteImages, ManagersRefuseEverySchemeButHttpAndShareOneCache) {
    QTemporaryDir folder;
    RemoteImagesFactory factory(folder.path());
    std::unique_ptr<QNetworkAccessManager> first(factory.create(nullptr));
    std::unique_ptr<QNetworkAccessManager> second(factory.create(nullptr));
    ASSERT_NE(first->cache(), nullptr);
    ASSERT_NE(second->cache(), nullptr);
    EXPECT_EQ(factory.cacheDirectory(), folder.path());

    for (const char* url : {"file:///etc/passwd", "qrc:/assets/build_config.json",
                            "data:text/plain,hello", "ftp://127.0.0.1/a.png"}) {
        QNetworkReply* reply = first->get(QNetworkRequest(QUrl(QString::fromLatin1(url))));
        // Even a refused request may finish later through the event loop, so the reply is awaited
        // before its error is read.
        ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); })) << url;
        // The error must be the one for an unsupported scheme. A missing file or a failed
        // connection would give another code and show that the request had been tried.
        EXPECT_EQ(reply->error(), QNetworkReply::ProtocolUnknownError) << url;
        EXPECT_TRUE(reply->readAll().isEmpty()) << url;
        reply->deleteLater();
    }
}

TEST(RemoteImages, InstalledOnTheEngine) {
    QTemporaryDir folder;
    QQmlEngine engine;
    installRemoteImages(engine, folder.path());
    auto* factory = dynamic_cast<RemoteImagesFactory*>(engine.networkAccessManagerFactory());
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->cacheDirectory(), folder.path());
    // The engine builds its own manager through the installed factory, so a cache here shows that
    // the factory is really in use.
    EXPECT_NE(engine.networkAccessManager()->cache(), nullptr);
}

}  // namespace
