/*
 * Feeds Config from the compiled-in product file, and throws Config::Invalid when that resource
 * cannot be opened or does not hold a JSON object.
 */
#include "shell/config_product.h"

#include <QFile>
#include <QJsonDocument>

QJsonObject ConfigProduct::readProductFile() {
    QFile file(QStringLiteral(":/product/config.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw Config::Invalid("product configuration resource missing");
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Malformed JSON ends here too, because fromJson then returns a null document.
    if (!document.isObject()) throw Config::Invalid("product configuration is not a JSON object");
    return document.object();
}

ConfigProduct::ConfigProduct() : Config(readProductFile()) {}
