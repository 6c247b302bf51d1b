/*
 * Builds the software-update dialog from the checker's state. content() reduces the checker to a
 * Content value by rules tried in order, and refresh() rebuilds the upper block only when that
 * value differs from the one shown. The checker's didChange signal goes through a coalesced
 * refresher, so a burst of changes leads to a single refresh. The upper block is either a status
 * row (badge, title, detail) or the release block with notes, steps and action buttons, whose
 * pointers are cleared on each rebuild. The footer's checkbox and Close button are built once and
 * survive every rebuild.
 */
#include "ui/updates/UpdateSheet.h"

#include "ui/components/CheckBoxStyle.h"

#include "paint/Palette.h"
#include "paint/Shapes.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/InnerCard.h"
#include "ui/components/ProgressRing.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/SymbolView.h"
#include "ui/theme/ApplicationAppearance.h"
#include "ui/theme/FocusRing.h"
#include "ui/theme/TypeStyle.h"
#include "ui/updates/UpdateTile.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace harborlite {

namespace {

// The margin on all four sides; the inner blocks are fixed at kWidth - 2 * kPadding, 520 - 48 =
// 472 pixels, so they span the room between the margins.
constexpr int kPadding = 24;
constexpr int kSpacing = 18;
constexpr qreal kBadgeSide = 52;

// A filled circle with a symbol (or a spinner) centred on it.
class StatusBadge : public QWidget {
public:
    StatusBadge(const std::optional<QString>& symbol, QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(static_cast<int>(kBadgeSide), static_cast<int>(kBadgeSide));
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        // A symbol gives a static icon; with none the badge holds a spinner, which is how the
        // checking state shows, since its Content leaves the symbol empty.
        if (symbol) {
            box->addWidget(new SymbolView(*symbol, 22, Palette::accentDeep(), 1, this), 0, Qt::AlignCenter);
        } else {
            auto* spinner = new ProgressRing(0, 2.5, true, this);
            spinner->setObjectName(QStringLiteral("checkingSpinner"));
            spinner->setFixedSize(20, 20);
            box->addWidget(spinner, 0, Qt::AlignCenter);
        }
    }

protected:
    // Only the disc is painted here; the symbol or spinner is a child widget drawn over it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::mint().resolve(Palette::appearance(this)));
        painter.drawEllipse(rect());
    }
};

// A step's number, white on an accent disc.
class StepNumber : public QWidget {
public:
    StepNumber(int number, QWidget* parent)
        : QWidget(parent)
        , number_(number)
    {
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accent().resolve(Palette::appearance(this)));
        painter.drawEllipse(rect());
        painter.setPen(Qt::white);
        painter.setFont(TypeStyle::font(11, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(number_));
    }

private:
    int number_;
};

// A text button drawn as a link: accent text, underlined under the pointer.
class LinkButton : public QAbstractButton {
public:
    LinkButton(const QString& title, QWidget* parent)
        : QAbstractButton(parent)
        , focusRing_(new FocusRing(this))
    {
        setText(title);
        setFont(TypeStyle::font(11, QFont::Normal));
        setCursor(Qt::PointingHandCursor);
        // With WA_Hover the widget repaints as the pointer enters and leaves, which is what makes
        // the underMouse() underline appear and vanish.
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // Room around the text for the focus ring.
        return {metrics.horizontalAdvance(text()) + 8, metrics.height() + 6};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QFont drawn = font();
        drawn.setUnderline(underMouse());
        painter.setFont(drawn);
        const Appearance appearance = Palette::appearance(this);
        // The ring is painted before the text so the text lies on top of it.
        if (focusRing_->isShown()) {
            FocusRing::paint(painter, QRectF(rect()), 4, appearance);
        }
        painter.setPen(Palette::accent().resolve(appearance));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    FocusRing* focusRing_;
};

RoleLabel* caption(const QString& text, QWidget* parent)
{
    QFont font = TypeStyle::font(9.5, QFont::ExtraBold);
    // Absolute spacing adds a fixed 0.8 pixels between letters, whatever the font size.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    return new RoleLabel(text, Palette::inkTertiary(), font, parent);
}

RoleLabel* wrapping(const QString& text, const AdaptiveColor& color, const QFont& font, QWidget* parent)
{
    auto* label = new RoleLabel(text, color, font, parent);
    label->setWordWrap(true);
    // A Minimum vertical policy lets the layout give the wrapped label more height but never less
    // than its hint.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

QHBoxLayout* step(int number, const QString& text, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // Aligned to the top, the number stays beside the first line when the text wraps onto several.
    row->addWidget(new StepNumber(number, parent), 0, Qt::AlignTop);
    auto* label = wrapping(text, Palette::ink(), TypeStyle::font(12, QFont::Normal), parent);
    // Level with the number's centre.
    label->setContentsMargins(0, 2, 0, 0);
    row->addWidget(label, 1);
    return row;
}

} // namespace

UpdateSheet::Content UpdateSheet::content(const UpdateChecker& updates)
{
    // Rules are tried in order and the first that holds returns: an available release wins even
    // during a check, a check in progress beats both the no-site and the failed cases, and up to
    // date is what remains. The available state fills only update, leaving symbol, title and
    // detail empty.
    Content made;
    if (updates.available()) {
        made.state = State::available;
        made.update = updates.available();
        return made;
    }
    if (updates.isChecking()) {
        // No symbol is set, so the status badge shows its spinner.
        made.state = State::checking;
        made.title = tr("Checking for updates\u2026");
        made.detail = tr("Asking %1 for the latest version.").arg(updates.feedURL().host());
        return made;
    }
    if (!updates.hasUpdateSite()) {
        made.state = State::noSite;
        made.symbol = QStringLiteral("info.circle.fill");
        made.title = tr("This build has no update site");
        made.detail = tr("Harborlite %1 (%2) was built without an update site, so it never checks for updates. "
                         "New versions come from wherever you installed it.")
                          .arg(updates.currentVersion(), QString::number(updates.currentBuild()));
        return made;
    }
    const auto& manual = updates.lastManualResult();
    // Only a failed manual result counts here; any other manual result, or none, falls through to
    // up to date.
    if (manual && manual->kind == UpdateChecker::ManualResult::Kind::failed) {
        made.state = State::failed;
        made.symbol = QStringLiteral("wifi.exclamationmark");
        made.title = tr("Could not check for updates");
        made.detail = manual->description;
        return made;
    }
    made.state = State::upToDate;
    made.symbol = QStringLiteral("checkmark.seal.fill");
    made.title = tr("Harborlite is up to date");
    made.detail = tr("You have version %1 (%2), the latest there is.")
                      .arg(updates.currentVersion(), QString::number(updates.currentBuild()));
    return made;
}

QString UpdateSheet::installedLine(const QString& currentVersion, qint64 currentBuild, const AppUpdate& update)
{
    // The release date is inserted as it was received, with no formatting.
    if (update.releasedAt) {
        return tr("You have %1 (%2) \u00B7 released %3")
            .arg(currentVersion, QString::number(currentBuild), *update.releasedAt);
    }
    return tr("You have %1 (%2)").arg(currentVersion, QString::number(currentBuild));
}

UpdateSheet::UpdateSheet(UpdateChecker& updates, std::function<void()> onClose, QWidget* parent)
    : QDialog(parent)
    , updates_(updates)
    , onClose_(std::move(onClose))
{
    setObjectName(QStringLiteral("updateSheet"));
    setWindowTitle(tr("Software Update"));
    setFixedWidth(kWidth);
    setSizeGripEnabled(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    // SetFixedSize makes the dialog take its layout's size hint, so after each rebuild the sheet's
    // height follows the new block while kWidth holds its width.
    column->setSizeConstraint(QLayout::SetFixedSize);
    stateBox_ = new QVBoxLayout;
    stateBox_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(stateBox_);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 70);"));
    column->addWidget(divider);

    auto* footer = new QHBoxLayout;
    automatic_ = new QCheckBox(tr("Check for updates automatically"), this);
    automatic_->setObjectName(QStringLiteral("automaticCheckBox"));
    automatic_->setFont(TypeStyle::font(11.5, QFont::Normal));
    CheckBoxStyle::apply(automatic_);
    // A toggle writes straight to the checker; refresh() sets the box under a signal blocker so
    // that its own updates never write back.
    connect(automatic_, &QCheckBox::toggled, this, [this](bool on) { updates_.setAutomaticallyChecks(on); });
    close_ = new GlassCompatButton(tr("Close"), false, Palette::accent(), this);
    close_->setObjectName(QStringLiteral("closeButton"));
    // Close goes through reject(), which only calls onClose_.
    connect(close_, &QAbstractButton::clicked, this, [this] { reject(); });
    footer->addWidget(automatic_);
    footer->addStretch(1);
    footer->addWidget(close_);
    column->addLayout(footer);

    // Checker changes are coalesced through refresher_, while the direct refresh() fills the sheet
    // before it is first shown.
    connect(&updates_, &Observable::didChange, this, &UpdateSheet::scheduleRefresh);
    refresh();
}

void UpdateSheet::scheduleRefresh()
{
    refresher_.request();
}

void UpdateSheet::refresh()
{
    {
        // A build that never checks has no automatic check to switch: the box
        // shows it off and cannot be changed, under the sheet saying why.
        const QSignalBlocker quiet(automatic_);
        // The box is set on every refresh, even when the content is unchanged and the block is
        // kept.
        automatic_->setChecked(updates_.hasUpdateSite() && updates_.automaticallyChecks());
        automatic_->setEnabled(updates_.hasUpdateSite());
    }
    Content next = content(updates_);
    // built_ forces the first build: shown_ starts as a default up-to-date Content, which the real
    // content could equal, and the block must still be made once.
    if (built_ && next == shown_) {
        return;
    }
    rebuild(next);
    // Stored only after rebuild, which reads next.
    shown_ = std::move(next);
    built_ = true;
}

void UpdateSheet::rebuild(const Content& next)
{
    // Deleting the old block deletes its buttons with it, so their pointers are cleared;
    // buildAvailable sets them again, and buildStatus leaves them null, which keyPressEvent and
    // the accessors rely on.
    delete stateWidget_;
    download_ = nullptr;
    releaseNotes_ = nullptr;
    skip_ = nullptr;
    // content() always fills update for the available state, so *next.update has a value here.
    stateWidget_ = next.state == State::available ? buildAvailable(*next.update) : buildStatus(next);
    stateBox_->addWidget(stateWidget_);
}

QWidget* UpdateSheet::buildStatus(const Content& shown)
{
    auto* block = new QWidget(this);
    block->setObjectName(QStringLiteral("statusBlock"));
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(new StatusBadge(shown.symbol, block), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* title = new RoleLabel(shown.title, Palette::ink(), TypeStyle::font(17, QFont::Bold), block);
    title->setObjectName(QStringLiteral("statusTitle"));
    auto* detail = wrapping(shown.detail, Palette::inkSecondary(), TypeStyle::font(11.5, QFont::Normal), block);
    detail->setObjectName(QStringLiteral("statusDetail"));
    texts->addWidget(title);
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    // A fixed width of 472 pixels gives the wrapped detail a definite width to compute its height
    // from.
    block->setFixedWidth(kWidth - 2 * kPadding);
    return block;
}

QWidget* UpdateSheet::buildAvailable(const AppUpdate& update)
{
    auto* block = new QWidget(this);
    block->setObjectName(QStringLiteral("availableBlock"));
    block->setFixedWidth(kWidth - 2 * kPadding);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(new UpdateTile(14, 52, 26, block), 0, Qt::AlignVCenter);
    auto* headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(3);
    auto* title = new RoleLabel(tr("Harborlite %1 is available").arg(update.version), Palette::ink(),
                                TypeStyle::font(18, QFont::Bold), block);
    title->setObjectName(QStringLiteral("availableTitle"));
    auto* installed = new RoleLabel(installedLine(updates_.currentVersion(), updates_.currentBuild(), update),
                                    Palette::inkSecondary(), TypeStyle::font(11.5, QFont::Normal), block);
    installed->setObjectName(QStringLiteral("installedLine"));
    headerTexts->addWidget(title);
    headerTexts->addWidget(installed);
    header->addLayout(headerTexts, 1);
    column->addLayout(header);

    // When the release has no notes the card is left out entirely; otherwise each note gets its
    // own row with a checkmark.
    if (!update.notes.isEmpty()) {
        auto* card = new InnerCard(14, false, block);
        card->setObjectName(QStringLiteral("whatsNew"));
        auto* notes = new QVBoxLayout(card);
        notes->setContentsMargins(14, 14, 14, 14);
        notes->setSpacing(7);
        notes->addWidget(caption(tr("WHAT'S NEW"), card));
        for (const QString& note : update.notes) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            auto* mark = new SymbolView(QStringLiteral("checkmark"), 9, Palette::accent(), 1, card);
            // Level with the note's first line.
            auto* markBox = new QVBoxLayout;
            markBox->setContentsMargins(0, 4, 0, 0);
            markBox->addWidget(mark);
            // The stretch below keeps the mark at the top while the note beside it wraps onto more
            // lines.
            markBox->addStretch(1);
            row->addLayout(markBox);
            row->addWidget(wrapping(note, Palette::ink(), TypeStyle::font(12, QFont::Normal), card), 1);
            notes->addLayout(row);
        }
        column->addWidget(card);
    }

    auto* how = new QVBoxLayout;
    how->setSpacing(8);
    how->addWidget(caption(tr("HOW TO UPDATE"), block));
    how->addLayout(step(1, tr("Download the new version below."), block));
    how->addLayout(step(2, tr("Quit Harborlite (\u2318Q)."), block));
    how->addLayout(step(3, tr("Open the download and drag Harborlite into Applications, choosing Replace."), block));
    column->addLayout(how);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    download_ = new GlassCompatButton(tr("Download Harborlite %1").arg(update.version), true, Palette::accent(), block);
    download_->setObjectName(QStringLiteral("downloadButton"));
    download_->setSymbol(QStringLiteral("arrow.down.circle"));
    releaseNotes_ = new GlassCompatButton(tr("Release notes"), false, Palette::accent(), block);
    releaseNotes_->setObjectName(QStringLiteral("releaseNotesButton"));
    skip_ = new LinkButton(tr("Skip this version"), block);
    skip_->setObjectName(QStringLiteral("skipButton"));
    actions->addWidget(download_);
    actions->addWidget(releaseNotes_);
    actions->addStretch(1);
    actions->addWidget(skip_);
    column->addLayout(actions);

    // Each lambda captures the release by value, so a click acts on the release this block was
    // built for even if the checker moves on before the coalesced refresh rebuilds.
    connect(download_, &QAbstractButton::clicked, this, [this, update] { updates_.openDownload(update); });
    connect(releaseNotes_, &QAbstractButton::clicked, this, [this, update] { updates_.openReleaseNotes(update); });
    connect(skip_, &QAbstractButton::clicked, this, [this, update] {
        // The skip is recorded with the checker before the sheet asks to close through onClose_.
        updates_.skip(update);
        reject();
    });
    return block;
}

void UpdateSheet::reject()
{
    // The base reject() is never called, so the dialog neither hides itself nor sets a result;
    // closing is left to whoever supplied onClose_, and with no callback nothing happens.
    if (onClose_) {
        onClose_();
    }
}

void UpdateSheet::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter press Download only when the release block is shown and are swallowed in
    // every state, so QDialog's default-button handling never runs for them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (download_ != nullptr) {
            download_->click();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void UpdateSheet::showEvent(QShowEvent* event)
{
    // The palette is brought up to date before the base shows the dialog, so the first paint
    // already uses it.
    followAppearance();
    QDialog::showEvent(event);
}

void UpdateSheet::followAppearance()
{
    const Appearance now = Palette::appearance(this);
    // appearance_ starts empty, so the first call always sets the palette; after that it is
    // replaced only when the appearance differs.
    if (appearance_ == now) {
        return;
    }
    appearance_ = now;
    setPalette(ApplicationAppearance::qtPalette(now));
}

void UpdateSheet::paintEvent(QPaintEvent*)
{
    // The theme may have changed while the sheet was open.
    followAppearance();
    QPainter painter(this);
    // The canvas colour is resolved on each paint, so the background matches the appearance just
    // followed above.
    painter.fillRect(rect(), Palette::canvas().resolve(Palette::appearance(this)));
}

} // namespace harborlite
