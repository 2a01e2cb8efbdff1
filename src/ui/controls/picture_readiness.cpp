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
    return QByteArrayView(status.enumerator().valueToKey(status.read(item).toInt())) != "Loading";
}

}  // namespace

bool PictureReadiness::settled(QQuickItem* root) {
    if (!root) return true;
    if (!pictureSettled(root)) return false;
    // A picture hides itself while it loads: its own visibility does not count, its
    // parents' do, as what they hide is not shown.
    if (!root->isVisible()) return true;
    const QList<QQuickItem*> children = root->childItems();
    return std::all_of(children.begin(), children.end(),
                       [](QQuickItem* child) { return settled(child); });
}
