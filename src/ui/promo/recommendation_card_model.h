#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QObject>
#include <memory>

#include "ui/promo/recommendation_card.h"

class DesignWatch;
class EventBusSubscriber;
class ServiceDishImages;
class ServiceDisplayScale;

// Everything a recommendation card draws for its width, preset, theme and picture: its
// ground (the picture's corner colour once known, in dish colours), sizes, fonts and
// colours. Follows the design, the display scale and the loads of its own picture.
class RecommendationCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString imageUrl READ imageUrl WRITE setImageUrl NOTIFY inputChanged)
    Q_PROPERTY(bool single READ single WRITE setSingle NOTIFY inputChanged)
    Q_PROPERTY(qreal cardWidth READ cardWidth WRITE setCardWidth NOTIFY inputChanged)
    // The largest name size allowed, shared by the names of one page; 0 for none.
    Q_PROPERTY(qreal nameSizeCap READ nameSizeCap WRITE setNameSizeCap NOTIFY inputChanged)

    Q_PROPERTY(QColor ground READ ground NOTIFY changed)
    // Apart, so the card's size binds to it without a loop through cardWidth.
    Q_PROPERTY(qreal aspectRatio READ aspectRatio NOTIFY aspectRatioChanged)
    Q_PROPERTY(qreal radius READ radius NOTIFY changed)
    Q_PROPERTY(bool pictureCovers READ pictureCovers NOTIFY changed)
    Q_PROPERTY(qreal pictureHeight READ pictureHeight NOTIFY changed)
    Q_PROPERTY(qreal inset READ inset NOTIFY changed)
    Q_PROPERTY(qreal nameGap READ nameGap NOTIFY changed)
    Q_PROPERTY(qreal detailGap READ detailGap NOTIFY changed)
    Q_PROPERTY(qreal bottomGap READ bottomGap NOTIFY changed)
    Q_PROPERTY(QFont nameFont READ nameFont NOTIFY changed)
    // The name's font as the card alone would start its fitting, before the page's cap.
    Q_PROPERTY(QFont nameNaturalFont READ nameNaturalFont NOTIFY changed)
    Q_PROPERTY(qreal nameMinSize READ nameMinSize NOTIFY changed)
    Q_PROPERTY(int nameMaxLines READ nameMaxLines NOTIFY changed)
    // Proportional to the font's own line height, so it holds at every fitted size.
    Q_PROPERTY(qreal nameLineHeight READ nameLineHeight NOTIFY changed)
    Q_PROPERTY(QColor nameColor READ nameColor NOTIFY changed)
    Q_PROPERTY(QFont figureFont READ figureFont NOTIFY changed)
    Q_PROPERTY(qreal figureLineHeight READ figureLineHeight NOTIFY changed)  // pixels
    Q_PROPERTY(QColor detailColor READ detailColor NOTIFY changed)
    Q_PROPERTY(QColor priceColor READ priceColor NOTIFY changed)
    Q_PROPERTY(QColor signColor READ signColor NOTIFY changed)

public:
    explicit RecommendationCardModel(QObject* parent = nullptr);
    ~RecommendationCardModel() override;

    QString imageUrl() const { return _imageUrl; }
    void setImageUrl(const QString& url);
    bool single() const { return _single; }
    void setSingle(bool single);
    qreal cardWidth() const { return _cardWidth; }
    void setCardWidth(qreal width);
    qreal nameSizeCap() const { return _nameSizeCap; }
    void setNameSizeCap(qreal cap);

    const RecommendationLook& look() const { return _look; }
    QColor ground() const { return _ground; }
    qreal aspectRatio() const { return _look.aspectRatio; }
    qreal radius() const { return _look.cornerRadius; }
    bool pictureCovers() const { return _look.pictureCovers; }
    qreal pictureHeight() const { return _look.pictureHeight * scale(); }
    qreal inset() const { return _look.inset(scale()); }
    qreal nameGap() const { return _look.nameGap; }
    qreal detailGap() const { return _look.detailGap; }
    qreal bottomGap() const { return _look.bottomGap; }
    QFont nameFont() const { return _nameFont; }
    QFont nameNaturalFont() const { return _nameNaturalFont; }
    qreal nameMinSize() const { return _look.nameMinSize; }
    int nameMaxLines() const { return _look.nameMaxLines; }
    qreal nameLineHeight() const { return _nameLineHeight; }
    QColor nameColor() const { return _nameColor; }
    QFont figureFont() const { return _figureFont; }
    qreal figureLineHeight() const { return _figureLineHeight; }
    QColor detailColor() const { return _detailColor; }
    QColor priceColor() const { return _priceColor; }
    QColor signColor() const { return _signColor; }

signals:
    void inputChanged();
    void changed();
    void aspectRatioChanged();

private:
    qreal scale() const { return _cardWidth / 176.0; }
    void refresh();

    QString _imageUrl;
    bool _single = false;
    qreal _cardWidth = 176;
    qreal _nameSizeCap = 0;

    RecommendationLook _look;
    QColor _ground;
    QFont _nameFont, _nameNaturalFont, _figureFont;
    qreal _nameLineHeight = 1, _figureLineHeight = 14;
    QColor _nameColor, _detailColor, _priceColor, _signColor;

    std::shared_ptr<ServiceDishImages> _images;
    std::shared_ptr<ServiceDisplayScale> _scale;
    std::shared_ptr<EventBusSubscriber> _loaded;
    std::unique_ptr<DesignWatch> _watch;
};
