// The application style: Fusion with the option panel's proportions. Tabs are
// only as wide as their captions need, and a group box draws its frame
// through the middle of its caption, so that controls placed 16 pixels below
// a group box's top edge sit inside the frame, clear of the caption. Buttons
// of message boxes show their captions only.
#pragma once

#include <QProxyStyle>

class ClassicStyle : public QProxyStyle {
    Q_OBJECT
public:
    ClassicStyle();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
};
