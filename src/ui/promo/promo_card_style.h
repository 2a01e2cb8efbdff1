#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "brand/design_blocks.h"

class DesignConfig;
class DesignWatch;

// One tag as its label draws it; a colour nobody should see is transparent.
struct PromoTagLabel {
    QString text;
    QColor fill;
    QColor border;
    QColor textColor;
};

// Where the stub picture comes from: the brand's placeholder, from the development back
// end while its configuration is in force, else packaged; else the preset's own picture.
struct PromoStubSource {
    std::optional<QString> placeholder;  // the design's "promotion_banner_placeholder"
    QString debugHost;                   // empty unless the development configuration rules
    std::function<bool(const QString&)> packaged;

    QUrl url(DesignPreset preset) const;
};

// What a promotion card draws in a preset and theme, decided once per design: the card
// binds to it and chooses nothing itself.
struct PromoCardLook {
    QString layout;       // "basic", "classic" or "modern"
    QColor ground;        // under the picture
    QColor frame;         // the thin frame of classic and modern
    QColor toneBase;      // classic: a veil over the picture, its opacity included
    QColor toneGradient;  // classic: opaque at the bottom, fading out upwards
    QString labelStyleKey;
    qreal labelRadius = 0;
    bool upperCaseTags = false;
    QColor firstTagFill, otherTagFill;
    QColor firstTagBorder, otherTagBorder;
    QColor firstTagText, otherTagText;
    int nameMaxLines = 3;
    QUrl stub;

    // `color` answers a colour key of the active design.
    static PromoCardLook of(DesignPreset preset, bool dark, const DesignConfig& design,
                            const std::function<QColor(const QString&)>& color,
                            const PromoStubSource& stub);

    QList<PromoTagLabel> labels(const QStringList& tags) const;
    // Unscaled room under the content; basic leaves the bar's page indicator its place
    // whenever the bar holds more than one promotion.
    int bottomGap(bool onlyPromotion) const;
};

// A picture of a promotion did not load: logged, recorded once in the context store and,
// when new, the views told (after a zero delay, so no card is torn down inside its own
// signal handler). True when the address was new.
bool reportFailedPromoImage(const QString& address, const QString& error);

// The look of one card for QML, following the active design; also keeps the card's
// picture address and its failure.
class PromoCardStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // Spelled as QML declares list<string>.
    Q_PROPERTY(QList<QString> tags READ tags WRITE setTags NOTIFY tagsChanged)
    Q_PROPERTY(bool onlyPromotion READ onlyPromotion WRITE setOnlyPromotion NOTIFY changed)
    Q_PROPERTY(QString imageUrl READ imageUrl WRITE setImageUrl NOTIFY pictureChanged)

    Q_PROPERTY(QString layout READ layout NOTIFY layoutChanged)
    // The layout's QML file, beside the card's.
    Q_PROPERTY(QString layoutFile READ layoutFile NOTIFY layoutChanged)
    Q_PROPERTY(QColor ground READ ground NOTIFY changed)
    Q_PROPERTY(QColor frame READ frame NOTIFY changed)
    Q_PROPERTY(QColor toneBase READ toneBase NOTIFY changed)
    Q_PROPERTY(QColor toneGradient READ toneGradient NOTIFY changed)
    Q_PROPERTY(QString labelStyleKey READ labelStyleKey NOTIFY changed)
    Q_PROPERTY(qreal labelRadius READ labelRadius NOTIFY changed)
    // [{text, fill, border, textColor}], one per tag in order.
    Q_PROPERTY(QVariantList labels READ labels NOTIFY labelsChanged)
    Q_PROPERTY(int nameMaxLines READ nameMaxLines NOTIFY changed)
    Q_PROPERTY(int bottomGap READ bottomGap NOTIFY changed)
    // The address to load, empty when there is none or it failed; then the stub shows.
    Q_PROPERTY(QUrl picture READ picture NOTIFY pictureChanged)
    Q_PROPERTY(bool showsStub READ showsStub NOTIFY pictureChanged)
    Q_PROPERTY(QUrl stub READ stub NOTIFY changed)

public:
    explicit PromoCardStyle(QObject* parent = nullptr);
    ~PromoCardStyle() override;

    QString name() const { return _name; }
    void setName(const QString& name);
    QStringList tags() const { return _tags; }
    void setTags(const QStringList& tags);
    bool onlyPromotion() const { return _onlyPromotion; }
    void setOnlyPromotion(bool onlyPromotion);
    QString imageUrl() const { return _imageUrl; }
    void setImageUrl(const QString& imageUrl);

    const PromoCardLook& look() const { return _look; }
    QString layout() const { return _look.layout; }
    QString layoutFile() const;
    QColor ground() const { return _look.ground; }
    QColor frame() const { return _look.frame; }
    QColor toneBase() const { return _look.toneBase; }
    QColor toneGradient() const { return _look.toneGradient; }
    QString labelStyleKey() const { return _look.labelStyleKey; }
    qreal labelRadius() const { return _look.labelRadius; }
    QVariantList labels() const;
    int nameMaxLines() const { return _look.nameMaxLines; }
    int bottomGap() const { return _look.bottomGap(_onlyPromotion); }
    QUrl picture() const;
    bool showsStub() const { return picture().isEmpty(); }
    QUrl stub() const { return _look.stub; }

    // The picture could not be shown; the card falls back to its stub.
    Q_INVOKABLE void pictureFailed(const QString& error);

signals:
    void nameChanged();
    void layoutChanged();
    void tagsChanged();
    void changed();
    void labelsChanged();
    void pictureChanged();

private:
    void refresh();

    QString _name;
    QStringList _tags;
    bool _onlyPromotion = false;
    QString _imageUrl;
    bool _failed = false;
    PromoCardLook _look;
    std::unique_ptr<DesignWatch> _watch;
};
