#pragma once

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTcpSocket>
#include <algorithm>
#include <memory>

#include "guest_screen_harness.h"

// The text an item shows: its own or that of the first descendant with one.
inline QString shownText(const QQuickItem* item) {
    if (!item) return {};
    const QVariant own = item->property("text");
    if (own.isValid()) return own.toString();
    for (const QQuickItem* child : item->childItems())
        if (const QString text = shownText(child); !text.isNull()) return text;
    return {};
}

// Items under `root` whose text contains `part`, ignoring case.
inline void findText(QQuickItem* root, const QString& part, QList<QQuickItem*>& found) {
    const QVariant text = root->property("text");
    if (text.isValid() && text.toString().contains(part, Qt::CaseInsensitive)) found << root;
    for (QQuickItem* child : root->childItems()) findText(child, part, found);
}

// The real guest screen linked to a fresh stand and the broker on loopback.
class GuestScreens : public ::testing::Test {
protected:
    void SetUp() override {
        if (!brokerListening())
            GTEST_FAIL() << "no broker on 127.0.0.1:5672 (scripts/broker start)";
        stand = std::make_unique<StandProcess>();
    }
    void TearDown() override {
        if (screen) {
            QStringList errors = screen->unhandledErrors();
            for (const QString& allowed : allowedErrors)
                errors.erase(
                    std::remove_if(errors.begin(), errors.end(),
                                   [&](const QString& line) { return line.contains(allowed); }),
                    errors.end());
            EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        }
        screen.reset();
        stand.reset();
    }

    // Starts the screen and waits until its bootstrap has linked it to the stand.
    void startLinked(QSize size = wideSize) {
        screen = std::make_unique<GuestScreenHarness>(*stand, size);
        ASSERT_TRUE(screen->waitOperational()) << screen->logText().toStdString();
    }

    // The order's list holds `count` lines, and the one named `name` (the whole name, not
    // "Позиция 20" inside "Позиция 200") is drawn with its row inside the list's view.
    bool lineInView(const QString& name, int count) const {
        QQuickItem* list = screen->item("orderLines");
        if (!list || list->property("count").toInt() != count) return false;
        QList<QQuickItem*> texts;
        findText(list, name, texts);
        const QRectF view = screen->windowRect(list).adjusted(-1, -1, 1, 1);
        for (QQuickItem* text : texts) {
            if (text->property("text").toString().compare(name, Qt::CaseInsensitive)) continue;
            const QQuickItem* line = text;
            while (line && line->objectName() != QLatin1String("orderLine"))
                line = line->parentItem();
            if (line && screen->isShown(text) && view.contains(screen->windowRect(line)))
                return true;
        }
        return false;
    }

    std::string where(const QString& what) const {
        return what.toStdString() + "\n" + screen->logText().right(3000).toStdString();
    }

    std::unique_ptr<StandProcess> stand;
    std::unique_ptr<GuestScreenHarness> screen;
    // Parts of problem lines a test provokes on purpose.
    QStringList allowedErrors;
};
