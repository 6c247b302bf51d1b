#pragma once

#include "engine/models/CategoryResult.h"
#include "engine/models/ScanCategory.h"
#include "shared/PaletteRole.h"
#include "ui/theme/ShapedText.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace harborlite {

class FocusRing;
class ProgressRing;

// What a summary card shows for its category's state.
struct SummaryCardLook {
    enum class Trailing { nothing, spinner, checkmark, size };

    QString title;
    QString symbol;
    QString statusText;
    // Colours the icon circle and the symbol only.
    PaletteRole statusTint = PaletteRole::accent;
    Trailing trailing = Trailing::nothing;
    // The size found, for Trailing::size.
    QString sizeText;

    bool operator==(const SummaryCardLook&) const = default;
};

// One cell of the Smart Scan grid: a category's symbol, title and one-line
// status, with a spinner, a checkmark or the size found at the trailing edge.
// A title too long for the card wraps onto a second line rather than being
// cut, and the card grows to hold it. The whole card is a flat button;
// hovering highlights it.
class CategorySummaryCard : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kPadding = 13;
    static constexpr int kSpacing = 12;
    static constexpr qreal kCornerRadius = 16;
    static constexpr qreal kIconSide = 38;
    static constexpr qreal kIconFillOpacity = 0.15;
    static constexpr int kTextSpacing = 2;

    CategorySummaryCard(ScanCategory category, const std::optional<CategoryResult>& result, bool isRunning,
                        std::function<void()> action, QWidget* parent = nullptr);

    static SummaryCardLook look(ScanCategory category, const std::optional<CategoryResult>& result, bool isRunning);

    // Follows the category's latest result and scan state; the hover stays.
    void setState(const std::optional<CategoryResult>& result, bool isRunning);

    ScanCategory category() const { return category_; }
    const SummaryCardLook& currentLook() const { return look_; }
    bool isHovering() const { return isHovering_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The title's lines at a card width.
    int titleLines(int width) const;
    // How many times the card has measured its texts: once for each look and
    // width it shows, not on every repaint.
    int textsMeasured() const { return textsMeasured_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The texts as measured for a look at a card width: the title's lines,
    // the texts shaped (the status cut to fit) and the trailing width.
    struct Texts {
        SummaryCardLook look;
        int width = -1;
        int titleLines = 1;
        qreal trailing = 0;
        // Empty when the title wraps: drawText places its lines.
        ShapedText title;
        ShapedText status;
        ShapedText size;
    };
    const Texts& texts() const;
    int measureTitleLines(int width) const;
    void placeSpinner();
    qreal trailingWidth() const;
    qreal measureTrailingWidth() const;
    // Where the texts lie horizontally in a card `width` wide.
    QRectF textRect(qreal width) const;

    ScanCategory category_;
    SummaryCardLook look_;
    std::function<void()> action_;
    bool isHovering_ = false;
    QFont titleFont_;
    QFont statusFont_;
    QFont sizeFont_;
    ProgressRing* spinner_;
    FocusRing* focusRing_;
    mutable Texts texts_;
    mutable int textsMeasured_ = 0;
};

} // namespace harborlite
