#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The packaged assets, addressed as "assets/<name>" below a root (the Qt resources
// in the program, a folder in tests).
class AssetBundle {
public:
    explicit AssetBundle(QString root = QStringLiteral(":/"));

    std::optional<QByteArray> load(const QString& path) const;
    // Every packaged file, as "assets/…" paths, sorted.
    QStringList list() const;
    const QString& root() const { return _root; }

    // The registered bundle, or the program's own when none is registered.
    static std::shared_ptr<AssetBundle> current();

private:
    QString _root;
};
