#include "support/text/mask_text_input_formatter.h"

#include <algorithm>

MaskTextInputFormatter::MaskTextInputFormatter(QHash<QChar, QRegularExpression> filter,
                                               QString mask)
    : _filter(std::move(filter)) {
    updateMask(mask);
}

void MaskTextInputFormatter::updateMask(const QString& mask) {
    _mask = mask;
    _maskLength = int(
        std::count_if(_mask.cbegin(), _mask.cend(), [this](QChar c) { return isPlaceholder(c); }));
    rebuild(-1);
}

void MaskTextInputFormatter::clear() {
    _unmasked.clear();
    _masked.clear();
    _remembered = false;
}

int MaskTextInputFormatter::placeholdersIn(int from, int to) const {
    int count = 0;
    for (int i = std::max(0, from); i < std::min(to, int(_mask.size())); ++i)
        if (isPlaceholder(_mask[i])) ++count;
    return count;
}

TextEditValue MaskTextInputFormatter::formatEditUpdate(const TextEditValue& oldValue,
                                                       const TextEditValue& newValue) {
    if (_remembered && oldValue == _lastOld && newValue == _lastNew) return oldValue;
    if (oldValue.text.isEmpty()) _unmasked.clear();
    _lastOld = oldValue;
    _lastNew = newValue;
    _lastResult = compute(oldValue, newValue);
    _remembered = true;
    return _lastResult;
}

TextEditValue MaskTextInputFormatter::compute(const TextEditValue& oldValue,
                                              const TextEditValue& newValue) {
    if (_mask.isEmpty()) {
        _unmasked = newValue.text;
        _masked = newValue.text;
        return newValue;
    }
    const int oldLength = int(oldValue.text.size());
    // The old selection the edit replaced; no valid one stands for the whole text.
    const bool whole = !newValue.hasSelection() || !oldValue.hasSelection();
    const int selectionStart = whole ? 0 : std::min(oldValue.selectionStart, oldLength);
    const int selectionLength =
        whole ? oldLength : std::min(oldValue.selectionEnd, oldLength) - selectionStart;
    // Characters removed beyond the selection (a backspace) and the text put in.
    const int difference = int(newValue.text.size()) - (oldLength - selectionLength);
    const int removed = difference < 0 ? -difference : 0;
    const int replaceStart = std::max(0, selectionStart - removed);
    const int replaceLength = selectionLength + removed;
    const int insertEnd =
        whole ? int(newValue.text.size())
              : std::clamp(newValue.selectionEnd, replaceStart, int(newValue.text.size()));
    const QString inserted = newValue.text.mid(replaceStart, insertEnd - replaceStart);

    // The typed characters the replaced stretch of the mask held.
    const int unmaskedStart = std::min(placeholdersIn(0, replaceStart), int(_unmasked.size()));
    const int unmaskedReplaced =
        std::min(placeholdersIn(replaceStart, replaceStart + replaceLength),
                 int(_unmasked.size()) - unmaskedStart);
    _unmasked.remove(unmaskedStart, unmaskedReplaced);
    _unmasked.insert(unmaskedStart, inserted);

    const int lastInserted = inserted.isEmpty() ? -1 : unmaskedStart + int(inserted.size()) - 1;
    int cursor = rebuild(lastInserted);
    if (cursor < 0 && inserted.isEmpty()) {
        // A deletion: the cursor stays where the deleted stretch began.
        cursor = std::min(replaceStart, int(_masked.size()));
        while (cursor > 0 && cursor <= int(_mask.size()) && !isPlaceholder(_mask[cursor - 1]))
            --cursor;
    }
    if (cursor < 0) cursor = int(_masked.size());
    return {_masked, cursor, cursor};
}

int MaskTextInputFormatter::rebuild(int unmaskedIndex) {
    QString masked;
    int cursor = -1;
    int next = 0;
    // `next` walks the typed characters; those that fit no placeholder are dropped, and an
    // inserted character dropped that way moves the cursor mark down with it.
    for (int m = 0; m < int(_mask.size()) && next < int(_unmasked.size()); ++m) {
        const QChar slot = _mask[m];
        if (!isPlaceholder(slot)) {
            masked += slot;
            continue;
        }
        const QRegularExpression& pattern = _filter[slot];
        while (next < int(_unmasked.size()) &&
               !pattern.match(QString(_unmasked[next])).hasMatch()) {
            _unmasked.remove(next, 1);
            if (unmaskedIndex >= next) --unmaskedIndex;
        }
        if (next >= int(_unmasked.size())) break;
        masked += _unmasked[next];
        if (next == unmaskedIndex) cursor = int(masked.size());
        ++next;
    }
    // Literals after the last typed character are not kept.
    while (!masked.isEmpty() && masked.size() <= _mask.size() &&
           !isPlaceholder(_mask[masked.size() - 1]))
        masked.chop(1);
    _unmasked.truncate(_maskLength);
    // The inserted character was cut off past the mask: the cursor goes to the end.
    if (cursor > int(masked.size())) cursor = -1;
    _masked = masked;
    return cursor;
}
