/*
 * A floating notice widget: an icon, a title with a wrapping message, and a close button laid out
 * in one row, inside margins that leave room for a soft shadow. Dismissal goes through fire() at
 * most once, whether it comes from the close button, the wait started on first show, or the
 * destructor. The icon and tint follow banner_.isError through look(). preferredSize and
 * surfaceTop let the parent size and place the banner so that its glass, not its shadow margin,
 * lands where intended.
 */
#include "ui/shell/BannerView.h"

#include "paint/Palette.h"
#include "paint/Shapes.h"
#include "ui/components/PlainSymbolButton.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/SymbolView.h"
#include "ui/theme/GlassSurface.h"
#include "ui/theme/TypeStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace harborlite {

namespace {

// Padding between the glass edge and the row, added on top of the shadow room.
constexpr int kPaddingX = 14;
constexpr int kPaddingY = 11;
constexpr int kRowSpacing = 11;
constexpr qreal kIconSide = 16;
constexpr qreal kShadowRadius = 20;
constexpr qreal kShadowOpacity = 0.18;
constexpr qreal kUnderlayOpacity = 0.75;

// Rounds each shadow margin up, so the integer margins never cut into the shadow; for example,
// 19.2 becomes 20.
QMargins wholeMargins(const QMarginsF& margins)
{
    return {static_cast<int>(std::ceil(margins.left())), static_cast<int>(std::ceil(margins.top())),
            static_cast<int>(std::ceil(margins.right())), static_cast<int>(std::ceil(margins.bottom()))};
}

} // namespace

// The default wait is a single shot after kLifetimeMilliseconds, bound to context, so it is
// dropped if the context object is destroyed first.
BannerView::Wait BannerView::sixSeconds()
{
    return [](QObject* context, std::function<void()> elapsed) {
        QTimer::singleShot(kLifetimeMilliseconds, context, std::move(elapsed));
    };
}

// Errors get the warning triangle in the danger role; every other banner gets the filled checkmark
// circle in accent.
BannerView::Look BannerView::look(bool isError)
{
    if (isError) {
        return {QStringLiteral("exclamationmark.triangle.fill"), PaletteRole::danger};
    }
    return {QStringLiteral("checkmark.circle.fill"), PaletteRole::accent};
}

BannerView::BannerView(const AppModel::Banner& banner, std::function<void()> dismiss, Wait wait, QWidget* parent)
    : QWidget(parent)
    , banner_(banner)
    , dismiss_(std::move(dismiss))
    , wait_(std::move(wait))
    , shadow_(kShadowRadius, kShadowOpacity)
{
    setObjectName(QStringLiteral("banner"));
    // Contents margins are the rounded shadow room plus the padding, so the layout starts inside
    // the painted surface.
    const QMargins room = wholeMargins(shadow_.margins());
    setContentsMargins(room + QMargins(kPaddingX, kPaddingY, kPaddingX, kPaddingY));

    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(kRowSpacing);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    title_ = new RoleLabel(banner_.title, Palette::ink(), TypeStyle::font(12.5, QFont::DemiBold), this);
    title_->setObjectName(QStringLiteral("bannerTitle"));
    message_ = new RoleLabel(banner_.message, Palette::inkSecondary(), TypeStyle::font(11, QFont::Normal), this);
    message_->setObjectName(QStringLiteral("bannerMessage"));
    message_->setWordWrap(true);
    texts->addWidget(title_);
    texts->addWidget(message_);

    close_ = new PlainSymbolButton(QStringLiteral("xmark"), 10, Palette::inkTertiary(), this);
    close_->setObjectName(QStringLiteral("bannerClose"));
    close_->setAccessibleName(tr("Close"));
    // The close button dismisses through fire(), so a click followed by the timeout still calls
    // dismiss_ only once.
    connect(close_, &QAbstractButton::clicked, this, [this] { fire(); });

    row_->addLayout(texts, 1);
    row_->addWidget(close_, 0, Qt::AlignVCenter);
    // Built last; rebuildIcon inserts the icon at index 0, ahead of the texts and the close
    // button.
    rebuildIcon();
}

// fire() does nothing once dismissed_ is set, so a banner already dismissed does not call dismiss_
// again here.
BannerView::~BannerView()
{
    // The wait ends with the view; the dismissal it owed still happens.
    fire();
}

void BannerView::setBanner(const AppModel::Banner& banner)
{
    // Compared before banner_ is overwritten, because only a change of isError changes the symbol
    // and the tint.
    const bool lookChanged = banner.isError != banner_.isError;
    banner_ = banner;
    title_->setText(banner_.title);
    message_->setText(banner_.message);
    if (lookChanged) {
        rebuildIcon();
    }
    // Repaints the glass, whose tint also depends on isError.
    update();
}

void BannerView::rebuildIcon()
{
    // The old icon is deleted (on the first call it is null and delete does nothing), and the new
    // one is put back at the front of the row.
    delete icon_;
    const Look chosen = look(banner_.isError);
    icon_ = new SymbolView(chosen.symbol, kIconSide, Palette::color(chosen.tint), 1, this);
    icon_->setObjectName(QStringLiteral("bannerIcon"));
    row_->insertWidget(0, icon_, 0, Qt::AlignVCenter);
}

void BannerView::fire()
{
    // dismissed_ makes fire() one-shot; an empty dismiss_ is simply not called.
    if (dismissed_) {
        return;
    }
    dismissed_ = true;
    if (dismiss_) {
        dismiss_();
    }
}

void BannerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The wait starts on the first show only. Later shows, and a null wait, start nothing.
    if (waitStarted_ || !wait_) {
        return;
    }
    waitStarted_ = true;
    // The callback holds a QPointer, so a wait that outlives the view finds it null and does
    // nothing.
    QPointer<BannerView> self(this);
    wait_(this, [self] {
        if (self) {
            self->fire();
        }
    });
}

// The glass begins below the shadow's top room; a parent subtracts this to place the glass rather
// than the widget's edge.
int BannerView::surfaceTop() const
{
    return wholeMargins(shadow_.margins()).top();
}

// Width is the content's natural width, capped at kMaximumWidth plus the shadow room. Height is
// the layout's height for that width, so a capped banner grows taller as its message wraps.
QSize BannerView::preferredSize() const
{
    const QMargins margins = contentsMargins();
    const QMargins room = wholeMargins(shadow_.margins());
    const int textWidth = std::max(title_->fontMetrics().horizontalAdvance(banner_.title),
                                   message_->fontMetrics().horizontalAdvance(banner_.message));
    // The icon, a spacing, the wider of title and message, one spare pixel, a spacing, then the
    // close button. For instance, with text 200 wide and a close button 20 wide: 16 + 11 + 200 + 1
    // + 11 + 20 = 259.
    const int content =
        static_cast<int>(kIconSide) + kRowSpacing + textWidth + 1 + kRowSpacing + close_->sizeHint().width();
    const int limit = static_cast<int>(kMaximumWidth) + room.left() + room.right();
    const int width = std::min(limit, content + margins.left() + margins.right());
    return {width, layout()->totalHeightForWidth(width)};
}

void BannerView::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Palette::appearance(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The surface is the widget rect minus the same rounded shadow margins that the contents
    // margins use.
    const QRectF surface = QRectF(rect()) - QMarginsF(wholeMargins(shadow_.margins()));
    shadow_.paint(painter, surface, kCornerRadius, Palette::accentDeep().resolve(appearance));
    // Widgets cannot blur what lies below; the banner floats over text, so a
    // veil of the canvas keeps that text from showing through its own.
    painter.fillPath(Shapes::roundedRect(surface, kCornerRadius),
                     Shapes::faded(Palette::canvas().resolve(appearance), kUnderlayOpacity));
    // The glass takes the look's tint, so an error and a success differ in colour as well as in
    // icon.
    GlassSurface::paint(painter, surface, kCornerRadius, appearance,
                        Palette::color(look(banner_.isError).tint).resolve(appearance));
}

} // namespace harborlite
