/*
 * Reads packaged files by relative path below one root folder, and lists them in the form that
 * load accepts.
 */
#include "brand/asset_bundle.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "support/di/registry.h"

AssetBundle::AssetBundle(QString root) : _root(std::move(root)) {
    // load joins root and path directly, and list cuts off the root by its length, so both need
    // the closing slash.
    if (!_root.endsWith(QLatin1Char('/'))) _root += QLatin1Char('/');
}

std::optional<QByteArray> AssetBundle::load(const QString& path) const {
    // Asset paths are relative names inside the bundle; anything else is not an asset.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("..")))
        return std::nullopt;
    QFile file(_root + path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

QStringList AssetBundle::list() const {
    QStringList paths;
    QDirIterator it(_root + QStringLiteral("assets"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) paths << it.next().mid(_root.size());
    paths.sort();
    return paths;
}

std::shared_ptr<AssetBundle> AssetBundle::current() {
    if (di.isRegistered<AssetBundle>()) return di.get<AssetBundle>();
    // Not registered in di, so a bundle registered later takes over on the next call.
    static const auto bundle = std::make_shared<AssetBundle>();
    return bundle;
}
