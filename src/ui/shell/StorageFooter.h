#pragma once

#include "ui/theme/ShapedText.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace harborlite {

// The sidebar's card with the fill level of the disk that holds the home
// folder: "Storage" and the used percentage, a bar, and "<free> free of <total>".
// The free space moves every few seconds on a busy disk: each text is shaped
// again only when it changes, and only the parts that changed are repainted;
// the bar only when its end moves by what a device pixel can show
// (Shapes::kUnseenShift).
class StorageFooter : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kCornerRadius = 14;
    static constexpr int kPadding = 12;
    static constexpr qreal kBarHeight = 5;
    static constexpr qreal kShortestFill = 4;

    struct Figures {
        double fraction = 0;
        QString percentText;
        QString freeText;
        QString totalText;

        QString caption() const;
        bool operator==(const Figures&) const = default;
    };

    // The figures of a disk with `free` of `total` bytes available.
    static Figures figures(qint64 free, qint64 total);
    // The fill bar's width on a track `trackWidth` wide.
    static qreal fillWidth(qreal trackWidth, double fraction);

    explicit StorageFooter(QWidget* parent = nullptr);

    void setDisk(qint64 free, qint64 total);
    const Figures& shown() const { return figures_; }
    // The fraction the bar is drawn at.
    double barFraction() const { return barFraction_; }
    // How many times a text was shaped.
    int textShapings() const { return textShapings_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Places {
        QRectF header;
        QRectF track;
        QRectF caption;
    };

    Places places() const;
    // The text shaped as `text` in `font`, shaped again only when it differs.
    const ShapedText& shaped(std::optional<ShapedText>& kept, const QString& text, const QFont& font, int flags);

    Figures figures_;
    double barFraction_ = 0;
    // The texts as last drawn; none until then, or after a change of font or language.
    std::optional<ShapedText> label_;
    std::optional<ShapedText> percent_;
    std::optional<ShapedText> caption_;
    // The caption and the width `caption_` was made for.
    QString captionSource_;
    int captionWidth_ = -1;
    int textShapings_ = 0;
};

} // namespace harborlite
