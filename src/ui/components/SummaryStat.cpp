/*
 * Builds one glass card for a summary figure: a tinted disc with a symbol, then a column with a
 * title above a bold value. After construction only the value changes, through setValue on its
 * label; the title, symbol and tint stay as given. The card paints only its own glass background,
 * and the disc and labels paint themselves over it.
 */
#include "ui/components/SummaryStat.h"

#include "paint/Shapes.h"
#include "ui/components/RoleLabel.h"
#include "ui/paintcache/SurfaceCache.h"
#include "ui/theme/GlassSurface.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/TypeStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace harborlite {

namespace {

// The symbol on its tinted disc.
class StatDisc : public QWidget {
public:
    // Fixed at kDiscSide square, so the layout never stretches the disc.
    StatDisc(const QString& symbol, PaletteRole tint)
        : symbol_(symbol)
        , tint_(tint)
    {
        setFixedSize(SummaryStat::kDiscSide, SummaryStat::kDiscSide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The role is resolved to a colour on every paint, so the disc follows the current
        // appearance.
        const QColor tint = Palette::resolve(tint_, this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // From cached pixels: a filled circle this small still goes to the
        // raster engine's thread pool, and the discs repaint with every scroll.
        SurfaceCache::disc(painter, QRectF(rect()), Shapes::faded(tint, SummaryStat::kDiscOpacity));
        const qreal side = SummaryStat::kSymbolSide;
        // The symbol is centred in the disc, whatever the disc's side.
        Symbols::paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), symbol_, tint);
    }

private:
    QString symbol_;
    PaletteRole tint_;
};

} // namespace

SummaryStat::SummaryStat(const QString& title, const QString& value, const QString& symbol, PaletteRole tint,
                         QWidget* parent)
    : QWidget(parent)
    , symbol_(symbol)
    , tint_(tint)
    , title_(new RoleLabel(title, Palette::inkSecondary(), TypeStyle::font(11, QFont::Medium)))
    , value_(new RoleLabel(value, Palette::ink(), TypeStyle::font(17, QFont::Bold)))
{
    setObjectName(QStringLiteral("summaryStat"));
    setAccessibleName(title);
    title_->setObjectName(QStringLiteral("summaryStatTitle"));
    value_->setObjectName(QStringLiteral("summaryStatValue"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row->setSpacing(kSpacing);
    // Centring the disc vertically keeps it level with the two-line text column.
    row->addWidget(new StatDisc(symbol, tint), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    // A one-pixel spacing keeps the title and value tight as one group.
    texts->setSpacing(1);
    texts->addWidget(title_);
    texts->addWidget(value_);
    row->addLayout(texts);
    // The trailing stretch keeps the disc and texts to the left while the card widens.
    row->addStretch(1);
}

QString SummaryStat::title() const
{
    return title_->text();
}

QString SummaryStat::value() const
{
    return value_->text();
}

void SummaryStat::setValue(const QString& value)
{
    value_->setText(value);
}

void SummaryStat::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the background is painted here; the child widgets draw on top of it.
    GlassSurface::paint(painter, QRectF(rect()), kCornerRadius, Palette::appearance(this));
}

} // namespace harborlite
