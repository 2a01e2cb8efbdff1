/*
 * Drives the design overlay's frame fetch against the stand: setting a link makes ToolsFigma ask
 * for the picture of one node, and either PNG bytes or an error message is left behind. The
 * fixture shares one initialised instance and one event counter with its tests. They compare the
 * awaited result with the state kept on the object, and use stand faults to bring about refusals,
 * garbage and late answers.
 */
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include "common/backend_fixture.h"
#include "diagnostics/tools_figma.h"
#include "support/async/unhandled.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/events/tools_event_bus.h"

namespace {

// The design overlay's frame fetched from the stand's copy of the design tool's API.
class FigmaOverlay : public BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        figma = di.get<ToolsFigma>();
        // init supplies the token, so it has to come before the first link; an instance without it
        // answers with the empty-token message, checked further down.
        figma->init();
        updates = di.get<ToolsEventBus>()->subscribe<EventFigmaUpdate>(
            [this](const EventFigmaUpdate&) { ++posted; });
    }
    void TearDown() override {
        // The callback captures this fixture, so the subscription ends before the fixture goes
        // away.
        updates->unsubscribe();
        BackendFixture::TearDown();
    }
    // The node id has the dash used in browser links; the request must carry a colon, so 12-34 is
    // asked for as ids=12:34.
    static QString frameLink(const QString& file, const QString& node = "12-34") {
        return QStringLiteral("https://www.figma.com/design/%1/Guest-screen?node-id=%2&t=k")
            .arg(file, node);
    }

    std::shared_ptr<ToolsFigma> figma;
    std::shared_ptr<EventBusSubscriber> updates;
    int posted = 0;
};

TEST_F(FigmaOverlay, AFrameLinkFetchesItsPngWithTheProductsToken) {
    const auto image = syncWait(figma->setFigmaUrl(frameLink("FileKey123")));
    ASSERT_TRUE(image.has_value()) << figma->error().value_or("").toStdString();
    EXPECT_EQ(QImage::fromData(*image).size(), QSize(1024, 768));
    EXPECT_FALSE(figma->loading());
    EXPECT_FALSE(figma->error().has_value());
    EXPECT_EQ(posted, 2) << "loading, then the frame";
    EXPECT_EQ(figma->getFigmaUrl(), frameLink("FileKey123")) << "the link is kept";

    const QJsonArray asked = stand->requests("/figma/v1/images/");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].toObject()["path"].toString().toStdString(),
              "/figma/v1/images/FileKey123?ids=12:34&format=png");
    EXPECT_EQ(asked[0].toObject()["headers"].toObject()["x-figma-token"].toString(),
              "local-stand-figma-token");
    EXPECT_FALSE(logText().contains("local-stand-figma-token")) << "the token is never logged";

    // Switching the overlay on posts one more event: two from the fetch plus this one make 3.
    figma->setFigmaEnabled(true);
    EXPECT_TRUE(figma->isFigmaEnabled());
    EXPECT_EQ(posted, 3);
}

TEST_F(FigmaOverlay, BadLinksAndBadAnswersEndInTheirMessage) {
    struct Case {
        const char* name;
        QString link;
        QString error;  // the start of the message shown
        // Left empty, the stand answers in its normal way.
        QJsonObject fault;
    };
    const std::vector<Case> cases = {
        {"no node", "https://www.figma.com/design/FileKey123/Guest", "Error: not extracted", {}},
        {"no file", "https://www.figma.com/design?node-id=1-2", "Error: not extracted", {}},
        {"no link", "just some words", "Error: not extracted", {}},
        {"API refuses",
         frameLink("FileKey123"),
         "Error: UNKNOWN",
         {{"path", "/figma/v1/images/"}, {"status", 500}}},
        {"API answers garbage",
         frameLink("FileKey123"),
         "Error: imageUrl == null",
         {{"path", "/figma/v1/images/"}, {"status", 200}, {"body", "<html>"}}},
        {"frame missing", frameLink("missing"), "Error: Frame not found", {}},
        {"not a picture", frameLink("not-png"), "Error: not a PNG", {}},
        {"50 MB", frameLink("huge"), "", {}},
    };
    for (const auto& c : cases) {
        // A fault outlives the case that added it, so each round starts by removing the last one.
        stand->remove("/_stand/faults");
        if (!c.fault.isEmpty()) stand->addFault(c.fault);
        const auto image = syncWait(figma->setFigmaUrl(c.link));
        EXPECT_FALSE(image.has_value()) << c.name;
        EXPECT_FALSE(figma->image().has_value()) << c.name;
        EXPECT_FALSE(figma->loading()) << c.name;
        ASSERT_TRUE(figma->error().has_value()) << c.name;
        EXPECT_TRUE(figma->error()->startsWith(c.error))
            << c.name << ": " << figma->error()->toStdString();
    }

    // A separate instance on which init was not called, since the shared one already has its
    // token.
    ToolsFigma withoutToken;
    EXPECT_FALSE(syncWait(withoutToken.setFigmaUrl(frameLink("FileKey123"))).has_value());
    EXPECT_EQ(withoutToken.error(),
              "figmaToken is Empty. Please call ToolsFigma.init with figmaToken.");
}

TEST_F(FigmaOverlay, OnlyTheLatestLinksFrameIsKept) {
    // Only the first file's answer is held back, by 1.5 s, so the second link overtakes it.
    stand->addFault({{"path", "/figma/v1/images/SlowFile"}, {"mode", "pass"}, {"delayMs", 1500}});
    bool firstDone = false;
    std::optional<QByteArray> firstResult;
    // This lambda captures nothing: it is a temporary, gone before the coroutine resumes, while
    // parameters are copied into the coroutine's frame.
    runDetached([](ToolsFigma* figma, QString link, bool* done,
                   std::optional<QByteArray>* result) -> QCoro::Task<void> {
        *result = co_await figma->setFigmaUrl(link);
        *done = true;
    }(figma.get(), frameLink("SlowFile"), &firstDone, &firstResult));
    const auto second = syncWait(figma->setFigmaUrl(frameLink("FastFile")));
    ASSERT_TRUE(second.has_value());
    // The first call has to finish before the checks, or they would pass merely because its answer
    // had not come yet. It also writes into locals of this test.
    ASSERT_TRUE(waitUntil([&] { return firstDone; }, 5000));
    EXPECT_FALSE(firstResult.has_value()) << "the earlier link's answer is dropped";
    EXPECT_EQ(figma->image(), second);
    EXPECT_EQ(figma->getFigmaUrl(), frameLink("FastFile"));
}

}  // namespace
