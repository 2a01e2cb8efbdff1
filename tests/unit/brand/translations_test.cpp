/*
 * Checks the path of a displayed text: a tab-separated table is parsed into rows, applied to the
 * shared Translate object, and read back through AppTranslates, appText() or the QML bridge. A
 * lookup tries the build configuration's override first, then the table, then the default built
 * into the code. The parser tests need no services, while the others use a fixture that fills the
 * registry `di` and writes its assets to a temporary folder. The configuration and the applied
 * table are shared state, so a test sets them before it reads a text.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "brand/app_translates.h"
#include "brand/asset_bundle.h"
#include "brand/service_tavlen_build_config.h"
#include "brand/service_tavlen_design.h"
#include "brand/translate.h"
#include "brand/translator_service.h"
#include "common/test_support.h"
#include "support/di/registry.h"
#include "support/events/app_events.h"
#include "support/text_provider.h"
#include "ui/controls/texts_bridge.h"

namespace {

// One table holds all the cell rules together: lines before the header, mixed line endings,
// escapes, short lines and blank ones.
TEST(BrandTranslatorFile, CellsKeysAndLanguages) {
    // The doubled backslashes put a real backslash and "n" into the table, the way a file spells a
    // line break inside a cell.
    const QString text = QStringLiteral(
        "early\tбез языков\n"
        "Ключ\tRU\tEN \r\n"
        "order Title\tЗаказ\tOrder\r\n"
        "twoLines\tПервая\\nвторая\tFirst\\nsecond\n"
        "\n"
        "short\tТолько ru\n"
        "innerCr\tа\rб\tlast\r\n"
        "\t \t\n");
    const ReadTranslateFileResult result = TranslatorService::parse(text);

    // Header names are trimmed and lowercased: "EN \r" becomes "en".
    EXPECT_EQ(result.languages, (QStringList{"ru", "en"}));
    EXPECT_TRUE(result.error.isEmpty());
    // Five rows from eight lines: the header, the empty line and the line of only tabs and a space
    // give none.
    ASSERT_EQ(result.rows.size(), 5);

    // No header has been read yet, so there is no language to file the cell under; the key is kept
    // without texts.
    EXPECT_EQ(result.rows[0].key, "early");
    EXPECT_TRUE(result.rows[0].texts.isEmpty());

    // Spaces are taken out of the key: "order Title" must match the key orderTitle.
    EXPECT_EQ(result.rows[1].key, "orderTitle");
    EXPECT_EQ(result.rows[1].texts.value("ru"), "Заказ");
    EXPECT_EQ(result.rows[1].texts.value("en"), "Order");  // "\r" of the last cell dropped

    EXPECT_EQ(result.rows[2].texts.value("ru"), "Первая\nвторая");
    EXPECT_EQ(result.rows[2].texts.value("en"), "First\nsecond");

    // A short line keeps its key, with "" for the languages it has no cell for.
    EXPECT_EQ(result.rows[3].texts.value("en"), "");
    // value() alone would also give an empty text for an absent language, so contains() proves
    // that the entry is there. missingLanguages is what tells this filler from a cell left empty
    // on purpose.
    EXPECT_TRUE(result.rows[3].texts.contains("en"));
    EXPECT_EQ(result.rows[3].missingLanguages, QStringList{"en"});

    EXPECT_EQ(result.rows[4].texts.value("ru"), "а\rб");  // a "\r" inside a cell stays
    EXPECT_EQ(result.rows[4].texts.value("en"), "last");
}

TEST(BrandTranslatorFile, LaterHeaderReplacesLanguages) {
    const auto result = TranslatorService::parse(
        QStringLiteral("Ключ\tru\nkeyA\tА\nКлюч\ten\\nUS\tru\nkeyB\tB\tБ\n"));
    // Only the last header's languages are reported. Its names go through the same escape handling
    // as cells, and then lowercasing, so "en\\nUS" ends up as "en", a line break and "us".
    EXPECT_EQ(result.languages, (QStringList{"en\nus", "ru"}));
    ASSERT_EQ(result.rows.size(), 2);
    // The second header also swaps the column order: keyB's first cell belongs to the new language
    // and its second to "ru".
    EXPECT_EQ(result.rows[1].texts.value("ru"), "Б");
    EXPECT_EQ(result.rows[1].texts.value("en\nus"), "B");
}

// Gives each test a fresh registry with a capturing log, an asset bundle over an empty temporary
// folder and a configuration without overrides. No table is loaded: a test that needs one calls
// apply() or init() itself.
class BrandTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first, as everything below is registered into the registry it resets.
        capture = resetRegistryWithCapturingLogger();
        ASSERT_TRUE(dir.isValid());
        di.registerSingleton<AssetBundle>(std::make_shared<AssetBundle>(dir.path()));
        di.registerSingleton<ToolsEventBus>(std::make_shared<ToolsEventBus>());
        di.registerSingleton<ServiceTavlenDesign>(std::make_shared<ServiceTavlenDesign>());
        di.registerSingleton<ServiceTavlenBuildConfig>(
            std::make_shared<ServiceTavlenBuildConfig>());
        // One object under two types: AppTranslates and appText() then read the same table and
        // overrides.
        translate = std::make_shared<Translate>();
        di.registerSingleton<Translate>(translate);
        di.registerSingleton<TextProvider>(translate);
        // Goes through the registry, so it can run only after the configuration service is
        // registered above.
        setBuildConfig({});
    }
    void TearDown() override { di.reset(); }

    // `path` is relative to the bundle's folder, and its parent folders are made as needed. The
    // file is flushed and closed when `file` goes out of scope, so the bundle can read it once
    // this returns.
    void writeAsset(const QString& path, const QByteArray& bytes) {
        QDir(dir.path()).mkpath(QFileInfo(path).path());
        QFile file(dir.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Builds a whole configuration on every call, so overrides from an earlier call do not carry
    // over unless they are passed again.
    static void setBuildConfig(const QJsonObject& textsModel, const QJsonObject& design = {}) {
        const QJsonObject json{{"general_config", QJsonObject{{"config", design}}},
                               {"texts_model", textsModel}};
        di.get<ServiceTavlenBuildConfig>()->setBuildConfig(BuildConfig::fromJson(json));
    }

    // Matches the tag as plain text anywhere in a line, which is why callers filter again by key.
    QStringList linesAt(const QString& level) const { return capture->lines.filter(level); }

    QTemporaryDir dir;
    std::shared_ptr<CapturingOutput> capture;
    std::shared_ptr<Translate> translate;
};

// With no override and no table, each text falls through to its built-in default.
TEST_F(BrandTextsTest, DefaultsAreTheTableTexts) {
    // 47 texts, and the PIN lockout's wait.
    EXPECT_EQ(AppTranslates::values().size(), 48);
    EXPECT_EQ(AppTranslates(AppTranslates::orderTitle).toString(), "Заказ");
    EXPECT_EQ(AppTranslates(AppTranslates::orderTitle).name(), "AppTranslates.orderTitle");
    // The no-break space is written as a code point because in the source it would look like a
    // plain one; the line separator U+2028 below is spelled out for the same reason. "%s" stays in
    // the default text unfilled.
    EXPECT_EQ(AppTranslates(AppTranslates::connectConfirmMessage).defaultText(),
              QString::fromUtf8("Вы хотите подключить терминал в") + QChar(0x00A0) +
                  QString::fromUtf8("ресторане %s?"));
    EXPECT_EQ(AppTranslates(AppTranslates::dialogConnectTitle).defaultText(),
              QString::fromUtf8("Подключить") + QChar(0x2028) + QString::fromUtf8("терминал"));
    EXPECT_EQ(AppTranslates(AppTranslates::dialogConnectMessage).defaultText(),
              "Введите код, либо воспользуйтесь\nсканером QR–кода");
    EXPECT_EQ(AppTranslates::fromKey("pluralBonusFew")->value(), AppTranslates::pluralBonusFew);
    EXPECT_FALSE(AppTranslates::fromKey("noSuchKey"));
}

TEST_F(BrandTextsTest, ShippedTableHoldsEveryKeyInRussian) {
    // Without a folder argument the bundle reads the shipped assets, not the fixture's temporary
    // ones.
    AssetBundle shipped;
    const auto bytes = shipped.load(TranslatorService::assetPath);
    ASSERT_TRUE(bytes);
    const auto result = TranslatorService::parse(QString::fromUtf8(*bytes));
    ASSERT_TRUE(result.languages.contains("ru"));
    // If a key stands twice in the table, the later row wins here.
    QHash<QString, QString> ru;
    for (const auto& row : result.rows) ru.insert(row.key, row.texts.value("ru"));
    for (const AppTranslates& value : AppTranslates::values())
        EXPECT_EQ(ru.value(value.key()), value.defaultText()) << value.key().toStdString();
    // And every text of the table is one the views know: an unknown key is logged as a fault.
    for (const auto& row : result.rows)
        EXPECT_TRUE(AppTranslates::fromKey(row.key)) << row.key.toStdString();
}

TEST_F(BrandTextsTest, OverridesThenTableThenDefault) {
    // Applied straight from text, without a file. The tab after orderSummaryTotal makes an empty
    // "ru" cell, which counts as a text; a row without that tab would have no cell at all.
    translate->apply(TranslatorService::parse(
        QStringLiteral("Ключ\tru\norderTitle\tЗаказ из таблицы\norderSummaryTotal\t\n")));
    struct Case {
        const char* name;
        QJsonValue entry;
        QString expected;
    };
    // All entries are for orderTitle. An empty or null override, or one without "ru", falls back
    // to the table, but an entry of the wrong type skips the table and gives the default.
    const QList<Case> cases{
        {"none", QJsonValue::Undefined, "Заказ из таблицы"},
        {"text", "Ваш заказ", "Ваш заказ"},
        {"empty text", "", "Заказ из таблицы"},
        {"null", QJsonValue::Null, "Заказ из таблицы"},
        {"object", QJsonObject{{"en", "Your order"}, {"ru", "Мой заказ"}}, "Мой заказ"},
        {"object without ru", QJsonObject{{"en", "Your order"}}, "Заказ из таблицы"},
        // Not a text: the key's default, never a failing view.
        {"number", 5, "Заказ"},
        {"object with number", QJsonObject{{"ru", 7}}, "Заказ"},
        {"list", QJsonArray{"a"}, "Заказ"},
    };
    // Three of the cases are broken entries for the same key, each in its own configuration, yet
    // one error line is expected in total: the report must not repeat when the configuration
    // changes.
    for (const Case& c : cases) {
        QJsonObject model;
        // Undefined stands for a configuration that does not mention the key.
        if (!c.entry.isUndefined()) model.insert("orderTitle", c.entry);
        setBuildConfig(model);
        EXPECT_EQ(AppTranslates(AppTranslates::orderTitle).toString(), c.expected) << c.name;
    }
    // An empty text in the table is used as it stands.
    EXPECT_EQ(AppTranslates(AppTranslates::orderSummaryTotal).toString(), "");
    // The broken entry is logged once, at error level.
    EXPECT_EQ(linesAt("[E]").filter("key[orderTitle]").size(), 1);
    // Request errors read their texts through the same lookup.
    setBuildConfig(QJsonObject{{"errorUnknown", "Сбой"}});
    EXPECT_EQ(appText("errorUnknown", "fallback"), "Сбой");
    // An unknown key gives the caller's own fallback.
    EXPECT_EQ(appText("notAKey", "fallback"), "fallback");
}

TEST_F(BrandTextsTest, RaggedTableStartsWithDefaultsAndSaysWhy) {
    // orderTitle has no "ru" cell at all: it must not blank the default text.
    writeAsset("assets/translate.txt",
               QByteArray("Ключ\ten\tru\r\norderTitle\tOrder\r\nalertError\tError\tСбой\r\n"));
    // Loading must succeed in spite of the short row: the gap costs one warning, and the other
    // rows still apply, as alertError shows.
    syncWait(translate->init());
    EXPECT_EQ(AppTranslates(AppTranslates::orderTitle).toString(), "Заказ");
    EXPECT_EQ(AppTranslates(AppTranslates::alertError).toString(), "Сбой");
    EXPECT_EQ(linesAt("[W]").filter("key[orderTitle]").size(), 1);
}

TEST_F(BrandTextsTest, MissingOrBrokenTableFailsInit) {
    // The folder is still empty, so this failure is the missing file. The next one comes from
    // bytes that are not valid UTF-8, which must be refused and not shown as replacement
    // characters.
    EXPECT_THROW(syncWait(translate->init()), TranslateFileError);
    writeAsset("assets/translate.txt", QByteArray("Ключ\tru\nk\t\xff\xfe\n"));
    EXPECT_THROW(syncWait(translate->init()), TranslateFileError);
}

TEST_F(BrandTextsTest, CapsFollowTheDesign) {
    const AppTranslates title = AppTranslates::orderTitle;
    // The design says nothing about caps, and that means capitals.
    EXPECT_EQ(title.toUpperCaseIfDefault(), "ЗАКАЗ");
    EXPECT_EQ(toUpperCaseIfDefault("Паста с грибами"), "ПАСТА С ГРИБАМИ");
    // Only the design argument matters here; both the method and the free function must obey it.
    setBuildConfig({}, QJsonObject{{"caps", false}});
    EXPECT_EQ(title.toUpperCaseIfDefault(), "Заказ");
    EXPECT_EQ(toUpperCaseIfDefault("Паста"), "Паста");
}

TEST_F(BrandTextsTest, PluralBonusFollowsRussianRules) {
    // The last digit decides, except for numbers ending in 11 to 14: 21 takes the form of 1 and 22
    // that of 2, but 11 and 112 take the form of 5. A fraction such as 1.5 belongs to none of
    // these and takes the "other" form.
    const QList<std::pair<double, QString>> cases{
        {0, "Баллов"},  {1, "Балл"},  {2, "Балла"},  {3, "Балла"},    {5, "Баллов"},
        {11, "Баллов"}, {21, "Балл"}, {22, "Балла"}, {1.5, "Баллов"}, {112, "Баллов"},
    };
    for (const auto& [count, expected] : cases)
        EXPECT_EQ(AppTranslates::pluralBonus(count), expected) << count;
    // Zero has its own text, and the one/few/many/other forms are told apart.
    EXPECT_EQ(AppTranslates::plural(0, "z", "o", "t", "f", "m", "x"), "z");
    // Single letters show which argument was picked, which the real words cannot: 0, 5 and 1.5 all
    // read the same above. 22 picks the "few" form, fourth in the list.
    EXPECT_EQ(AppTranslates::plural(21, "z", "o", "t", "f", "m", "x"), "o");
    EXPECT_EQ(AppTranslates::plural(22, "z", "o", "t", "f", "m", "x"), "f");
    EXPECT_EQ(AppTranslates::plural(25, "z", "o", "t", "f", "m", "x"), "m");
    EXPECT_EQ(AppTranslates::plural(1.5, "z", "o", "t", "f", "m", "x"), "x");
}

TEST_F(BrandTextsTest, QmlTextsReadOverridesAndBumpOnDesignUpdate) {
    // Only the "many" form is overridden, so 5 shows the new word while 22 still gets the default
    // of the "few" form.
    setBuildConfig(QJsonObject{{"pluralBonusMany", "очков"}, {"orderTitle", "Чек"}});
    TextsBridge texts;
    EXPECT_EQ(texts.text("orderTitle"), "Чек");
    EXPECT_EQ(texts.caps("orderTitle"), "ЧЕК");
    EXPECT_EQ(texts.capsText("суп"), "СУП");
    EXPECT_EQ(texts.plural("pluralBonus", 5), "очков");
    EXPECT_EQ(texts.plural("pluralBonus", 22), "Балла");
    // QML gets the key itself back, so a misspelled one is visible on the screen.
    EXPECT_EQ(texts.text("unknownKey"), "unknownKey");
    // Compared with an earlier reading because only the step matters, one per event, and not the
    // number it starts from.
    const int before = texts.revision();
    di.get<ToolsEventBus>()->post(EventDesignUpdate{});
    EXPECT_EQ(texts.revision(), before + 1);
}

}  // namespace
