/*
 * Reshapes a Fusion base style: dialog buttons get no icons, tab padding is fixed, and group-box
 * frames are etched. Group boxes without a check box also get their own geometry and painting.
 * subControlRect puts the frame's top at half the caption height and the label over it.
 * drawComplexControl then paints the frame clipped around that label and the caption afterwards,
 * so the line runs through the caption's middle but not under its text.
 */
#include "ClassicStyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <qdrawutil.h>

namespace {
constexpr int kTabTextSpace = 12;     // room beside a tab's caption, both sides together
constexpr int kGroupCaptionLeft = 8;  // where a group box's caption starts
constexpr int kGroupCaptionSpace = 2; // room on either side of the caption
} // namespace

ClassicStyle::ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int ClassicStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    // Zero turns the icons off for every dialog button box.
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int ClassicStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                              const QWidget* widget) const {
    if (metric == PM_TabBarTabHSpace)
        return kTabTextSpace;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void ClassicStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    if (element == PE_FrameGroupBox) {
        // An etched line around the whole of the given frame rectangle.
        qDrawShadeRect(painter, option->rect, option->palette, true, 1, 0);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QRect ClassicStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                   SubControl subControl, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    // Checkable group boxes keep the base geometry and painting entirely; only plain ones are
    // reshaped.
    if (control != CC_GroupBox || !box || (box->subControls & SC_GroupBoxCheckBox))
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    const int captionHeight = box->fontMetrics.height();
    switch (subControl) {
    case SC_GroupBoxFrame:
        // With a 16-pixel caption, the frame starts 8 pixels down and the contents start 16 pixels
        // down, inset by one pixel on each other side.
        return box->rect.adjusted(0, captionHeight / 2, 0, 0);
    case SC_GroupBoxContents:
        return box->rect.adjusted(1, captionHeight, -1, -1);
    case SC_GroupBoxLabel: {
        // An empty caption gives an empty label rectangle, so the frame is drawn with no gap.
        if (box->text.isEmpty())
            return {};
        // The label is the text width plus 2 pixels on each side. It starts 8 pixels in from the
        // box's left edge and is one caption height tall.
        const int width = box->fontMetrics.horizontalAdvance(box->text) + 2 * kGroupCaptionSpace;
        return QRect(box->rect.left() + kGroupCaptionLeft, box->rect.top(), width, captionHeight);
    }
    default:
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
}

void ClassicStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !box || (box->subControls & SC_GroupBoxCheckBox)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The frame leaves a gap for the caption, which is drawn into it.
    QStyleOptionGroupBox frame(*box);
    // This pass paints only the frame subcontrol, and the clip cuts the label rectangle out of it.
    frame.subControls &= SC_GroupBoxFrame;
    painter->save();
    QRegion outside(box->rect);
    outside -= subControlRect(CC_GroupBox, box, SC_GroupBoxLabel, widget);
    painter->setClipRegion(outside);
    QProxyStyle::drawComplexControl(control, &frame, painter, widget);
    painter->restore();

    QStyleOptionGroupBox caption(*box);
    // The second pass paints everything but the frame, caption included, without the clip, so the
    // text lands in the gap.
    caption.subControls &= ~SC_GroupBoxFrame;
    QProxyStyle::drawComplexControl(control, &caption, painter, widget);
}
