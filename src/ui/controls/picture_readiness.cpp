#include "ui/controls/picture_readiness.h"

#include <QMetaProperty>
#include <QQuickItem>

namespace {

bool pictureSettled(const QQuickItem* item) {
    const QMetaObject* meta = item->metaObject();
    const int statusIndex = meta->indexOfProperty("status");
    if (statusIndex < 0) return true;
    const QMetaProperty status = meta->property(statusIndex);
    if (!status.isEnumType()) return true;
    const QByteArrayView key(status.enumerator().valueToKey(status.read(item).toInt()));
    if (key == "Loading") return false;
    if (key != "Null") return true;
    const int sourceIndex = meta->indexOfProperty("source");
    if (sourceIndex < 0) return true;
    const QVariant source = meta->property(sourceIndex).read(item);
    return source.toString().isEmpty();
}

}  // namespace

bool PictureReadiness::settled(QQuickItem* root) {
    if (!root) return true;
    if (!pictureSettled(root)) return false;
    const QList<QQuickItem*> children = root->childItems();
    return std::all_of(children.begin(), children.end(),
                       [](QQuickItem* child) { return settled(child); });
}
