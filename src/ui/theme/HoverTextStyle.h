#pragma once

#include <QFont>
#include <QProxyStyle>

namespace harborlite {

// The application's style: Fusion, with every hover text (tool tip) drawn
// as the kit's popups are instead of Qt's stock box with its black frame:
// the menus' card panel with its hairline edge and rounded corners, in ink
// on the kit's type. Colours resolve from the appearance of the widget the
// text is about, so one style serves light and dark.
class HoverTextStyle : public QProxyStyle {
    Q_OBJECT

public:
    static constexpr qreal kCornerRadius = 7;
    // Room between the panel's edge and the text.
    static constexpr int kPadding = 5;

    static QFont font();

    HoverTextStyle();

    void polish(QWidget* widget) override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

} // namespace harborlite
