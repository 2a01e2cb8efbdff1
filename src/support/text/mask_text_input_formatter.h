#pragma once

#include <QHash>
#include <QRegularExpression>
#include <QString>

// A text field's value: its text and its selection (start <= end; a collapsed selection is
// the cursor; start < 0 means no valid selection).
struct TextEditValue {
    QString text;
    int selectionStart = -1;
    int selectionEnd = -1;

    bool hasSelection() const { return selectionStart >= 0 && selectionEnd >= selectionStart; }
    bool operator==(const TextEditValue&) const = default;
};

// Keeps what is typed into a field inside a mask: a placeholder character of the mask takes
// one typed character matching its pattern, any other mask character is a literal the
// formatter writes itself. Characters that match no placeholder are dropped; typing past
// the last placeholder is refused.
class MaskTextInputFormatter {
public:
    explicit MaskTextInputFormatter(QHash<QChar, QRegularExpression> filter, QString mask = {});

    // Sets the mask and reformats what was typed so far.
    void updateMask(const QString& mask);
    QString mask() const { return _mask; }

    // The value to show when the field goes from `oldValue` to the proposed `newValue`.
    TextEditValue formatEditUpdate(const TextEditValue& oldValue, const TextEditValue& newValue);

    // The typed characters without the mask's literals.
    QString getUnmaskedText() const { return _unmasked; }
    QString getMaskedText() const { return _masked; }
    void clear();

private:
    bool isPlaceholder(QChar c) const { return _filter.contains(c); }
    int placeholdersIn(int from, int to) const;
    TextEditValue compute(const TextEditValue& oldValue, const TextEditValue& newValue);
    // Writes _masked from _unmasked; returns where the character at `unmaskedIndex` ended
    // in the masked text (just after it), or -1.
    int rebuild(int unmaskedIndex);

    QHash<QChar, QRegularExpression> _filter;
    QString _mask;
    int _maskLength = 0;
    QString _unmasked;
    QString _masked;
    TextEditValue _lastOld, _lastNew, _lastResult;
    bool _remembered = false;
};
