/*
 * Shows a titled confirmation with a wrapped message and, at the right end of a row, a destructive
 * button followed by a cancel button. The destructive button accepts the dialog and then emits
 * confirmed; the cancel button rejects it. Return and Enter are swallowed, so no button fires from
 * the default key. The palette is taken from the current appearance at each show, and the
 * background is filled with the canvas colour.
 */
#include "ui/components/ConfirmDialog.h"

#include "ui/components/GlassCompatButton.h"
#include "ui/components/RoleLabel.h"
#include "ui/theme/ApplicationAppearance.h"
#include "ui/theme/TypeStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace harborlite {

ConfirmDialog::ConfirmDialog(const QString& title, const QString& message, const QString& destructiveTitle,
                             const QString& cancelTitle, QWidget* parent)
    : QDialog(parent)
    , title_(new RoleLabel(title, Palette::ink(), TypeStyle::font(14, QFont::Bold), this))
    , message_(new RoleLabel(message, Palette::inkSecondary(), TypeStyle::font(12, QFont::Normal), this))
    , destructive_(new GlassCompatButton(destructiveTitle, true, Palette::danger(), this))
    , cancel_(new GlassCompatButton(cancelTitle, false, Palette::accent(), this))
{
    setObjectName(QStringLiteral("confirmDialog"));
    setWindowTitle(title);
    setFixedWidth(kWidth);
    setSizeGripEnabled(false);
    title_->setWordWrap(true);
    message_->setWordWrap(true);
    destructive_->setObjectName(QStringLiteral("destructiveButton"));
    cancel_->setObjectName(QStringLiteral("cancelButton"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    column->addWidget(title_);
    column->addWidget(message_);
    column->addSpacing(kSpacing);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The stretch pushes both buttons to the right edge.
    buttons->addStretch(1);
    buttons->addWidget(destructive_);
    buttons->addWidget(cancel_);
    column->addLayout(buttons);

    connect(destructive_, &QAbstractButton::clicked, this, [this] {
        // accept runs before confirmed is emitted, so listeners find the dialog already hidden
        // with its result set.
        accept();
        emit confirmed();
    });
    connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
}

void ConfirmDialog::keyPressEvent(QKeyEvent* event)
{
    // Swallowing both keys keeps QDialog from clicking a default button, so the destructive action
    // needs an explicit click; all other keys, Escape included, still reach QDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ConfirmDialog::showEvent(QShowEvent* event)
{
    // Refreshed at every show, so a dialog that is shown again after an appearance change gets the
    // new colours.
    setPalette(ApplicationAppearance::qtPalette(Palette::appearance(this)));
    QDialog::showEvent(event);
}

void ConfirmDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::canvas().resolve(Palette::appearance(this)));
}

} // namespace harborlite
