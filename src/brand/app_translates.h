/*
 * Declares the texts of the interface as a list of keys with Russian defaults, and a small value
 * type that stands for one key. The list is a macro that takes another macro, X, and applies it to
 * each entry, so the enum below and other code that expands it can't drift apart. An AppTranslates
 * carries just the key, and the text to show is asked for through toString(). Some texts hold
 * placeholders, "%s" or in one case "%1"; toString() takes no arguments, so filling them in is
 * left to the caller. Keys known only as strings go through resolveAppText.
 */
#pragma once

#include <QList>
#include <QString>
#include <optional>

// The X list keeps keys, enum values and default texts in one place.
#define GS_APP_TRANSLATES(X)                                                       \
    X(alertRepeat, "Повторить")                                                    \
    X(errorUnknown, "Что-то пошло не так")                                         \
    X(authErrorTitle, "Не удалось войти в аккаунт")                                \
    X(errorConnection, "Не удалось подключиться к интернету")                      \
    X(dialogConnectErrorCode, "Неверный код")                                      \
    X(dialogConnectFieldHint, "Код")                                               \
    X(orderFutureBonuses, "Начислится баллов")                                     \
    X(orderFutureBonusesAnonym, "Вы могли бы накопить")                            \
    X(orderPromotions, "Акций сработало")                                          \
    X(orderTitle, "Заказ")                                                         \
    X(orderModifiersTitle, "Добавки")                                              \
    X(orderSummaryTotal, "Итого")                                                  \
    X(orderSummaryPoints, "Спишется баллов")                                       \
    X(orderSummaryDiscount, "Скидка по акциям")                                    \
    X(orderSummaryName, "Сумма заказа")                                            \
    X(orderUpdatingNotice, "Заказ обновляется…")                                   \
    X(buttonCancel, "Отмена")                                                      \
    X(connectConfirmAccept, "Да, подключить")                                      \
    X(connectConfirmMessage, "Вы хотите подключить терминал в\u00a0ресторане %s?") \
    X(connectConfirmTitle, "Подключение")                                          \
    X(dialogConnectButton, "Принять")                                              \
    X(alertError, "Ошибка")                                                        \
    X(dialogConnectMessage, "Введите код, либо воспользуйтесь\nсканером QR–кода")  \
    X(dialogConnectTitle, "Подключить\u2028терминал")                              \
    X(settingsPinErrorCode, "Неверный код")                                        \
    X(settingsPinAction, "Принять")                                                \
    X(settingsPinTitle, "Введите пинкод")                                          \
    X(settingsPinLocked, "Слишком много попыток. Подождите %1 с")                  \
    X(alertAccept, "Понятно")                                                      \
    X(pluralBonusZero, "Баллов")                                                   \
    X(profileGreeting, "Привет,")                                                  \
    X(recommendationsTitle, "Рекомендуем\nпопробовать")                            \
    X(pluralBonusOther, "Баллов")                                                  \
    X(pluralBonusMany, "Баллов")                                                   \
    X(pluralBonusFew, "Балла")                                                     \
    X(pluralBonusTwo, "Балла")                                                     \
    X(pluralBonusOne, "Балл")                                                      \
    X(dialogPaymentSuccessMessageClientName, "%s, вам начислено")                  \
    X(dialogPaymentSuccessMessageAnonym, "Спасибо за заказ!")                      \
    X(dialogPaymentMessage, "Пожалуйста, оплатите заказ")                          \
    X(dialogPaymentTitle, "Оплата заказа")                                         \
    X(dialogPaymentSuccessTitle, "Заказ оплачен")                                  \
    X(disconnectAccept, "Да, отключить")                                           \
    X(disconnectMessage, "Вы хотите отключить терминал в ресторане %s")            \
    X(disconnectTitle, "Подключение")                                              \
    X(connectSuccessAction, "Отвязать терминал")                                   \
    X(connectSuccessMessage, "Терминал №%s\u2028в ресторане %s")                   \
    X(connectSuccessTitle, "Вы подключены\nк\u00a0терминалу")

// A UI text key with its Russian default text; toString() gives the text to show.
class AppTranslates {
public:
// Takes the name of each entry and drops its text. The macro is undefined right after use, so it
// doesn't leak into files that include this header.
#define GS_APP_TRANSLATES_ENUM(name, text) name,
    // Values count up from 0 in list order, so an entry added in the middle shifts those after it.
    // Code that stores or sends a key should use its name, not its number. The enum is unscoped,
    // which lets callers write AppTranslates::orderTitle.
    enum Key { GS_APP_TRANSLATES(GS_APP_TRANSLATES_ENUM) };
#undef GS_APP_TRANSLATES_ENUM

    // Left implicit on purpose: a bare enum value can be passed wherever an AppTranslates is
    // expected, and can be compared with one directly.
    AppTranslates(Key key) : _key(key) {}  // NOLINT: used as the enum it wraps

    static const QList<AppTranslates>& values();
    // The result is optional because a string may name no entry of the list; resolveAppText
    // accepts such keys together with a default of the caller's own.
    static std::optional<AppTranslates> fromKey(const QString& key);

    // The class has no conversion back to the enum, so a switch over keys needs this call.
    Key value() const {
        return _key;
    }
    QString key() const;
    // Gives the text from the list whatever the brand or the translation table says; toString()
    // falls back to it last.
    QString defaultText() const;
    // "AppTranslates." + key
    QString name() const;

    // The brand's "texts_model", then the translation table, then the default text.
    QString toString() const;
    // Shares its name with the free function below. Inside the class the member hides that one, so
    // a call to the free function from a member needs a leading ::.
    QString toUpperCaseIfDefault() const;

    // The word for "points" that fits count.
    static QString pluralBonus(double count);
    // Exactly 0, 1 and 2 pick zero, one and two; other counts follow the Russian rules.
    static QString plural(double count, const QString& zero, const QString& one, const QString& two,
                          const QString& few, const QString& many, const QString& other);

    // Compares keys, not texts: dialogConnectErrorCode and settingsPinErrorCode have the same
    // default text and are still different.
    bool operator==(const AppTranslates& other) const {
        return _key == other._key;
    }

private:
    // The object's only state. It holds no text, so it is as cheap to copy as the enum, and a kept
    // object can't carry an outdated text.
    Key _key;
};

// The text for any key, also one outside AppTranslates: overrides first, then the table,
// then defaultText.
QString resolveAppText(const QString& key, const QString& defaultText);

// The brand's case rule applied to any text.
QString toUpperCaseIfDefault(const QString& text);
bool isDefaultUpperCase();
