/*
 * Draws a radio button whose caption wraps, and tells layouts the height that takes. Measuring and
 * painting both go through textRect(), so the lines counted for the height are the lines drawn. A
 * new caption triggers a fresh layout and repaint; the layout then settles the width and asks
 * heightForWidth() for the height.
 */
#include "common/WrappingRadioButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

constexpr int margin = 2;
// Shared by measuring and drawing: with different flags the text could break elsewhere than the
// height allows for. No mnemonic flag is set, so an ampersand stays visible.
constexpr int textFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

WrappingRadioButton::WrappingRadioButton(QWidget* parent) : QRadioButton(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

WrappingRadioButton::WrappingRadioButton(const QString& caption, QWidget* parent)
    : WrappingRadioButton(parent)
{
    setCaption(caption);
}

void WrappingRadioButton::setCaption(const QString& caption)
{
    setText(caption);
    // setText() makes "&x" a shortcut; the caption is drawn literally, so it must not be one.
    setShortcut(QKeySequence());
    updateGeometry();
    update();
}

int WrappingRadioButton::heightForWidth(int width) const
{
    // The unbounded height makes textRect() put the caption at the top margin instead of centring
    // it.
    const QRect caption = textRect(QRect(0, 0, width, QWIDGETSIZE_MAX));
    return qMax(indicatorSize().height(), caption.height()) + 2 * margin;
}

QSize WrappingRadioButton::sizeHint() const
{
    // Narrow on purpose: the layout's width decides, the height follows from it.
    const int width = indicatorSize().width() + labelSpacing() + 8 * fontMetrics().height();
    return {width, heightForWidth(width)};
}

QSize WrappingRadioButton::minimumSizeHint() const
{
    return sizeHint();
}

bool WrappingRadioButton::hitButton(const QPoint& pos) const
{
    // The whole widget takes clicks, including the blank space beside short lines.
    return rect().contains(pos);
}

void WrappingRadioButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    // Focus is drawn below around the words, so the indicator must not show it too.
    option.state &= ~QStyle::State_HasFocus;
    // The indicator alone, level with the first line of the caption.
    const QSize indicator = indicatorSize();
    const QRect caption = textRect(rect());
    option.rect = QRect(0, caption.top() + (fontMetrics().height() - indicator.height()) / 2,
                        indicator.width(), indicator.height());
    painter.drawPrimitive(QStyle::PE_IndicatorRadioButton, option);

    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, textFlags, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Around the words, not the whole width the caption may use.
        const QRect words = fontMetrics().boundingRect(caption, textFlags, text());
        focus.rect = words.adjusted(-1, 0, 1, 0);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

QSize WrappingRadioButton::indicatorSize() const
{
    return {style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, this),
            style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, this)};
}

int WrappingRadioButton::labelSpacing() const
{
    return style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, this);
}

QRect WrappingRadioButton::textRect(const QRect& area) const
{
    const int left = indicatorSize().width() + labelSpacing();
    // At 200 pixels, with an indicator of 13 and spacing of 6, the caption starts at 19 and gets
    // 179. The 2 left over make room for the focus frame; a very narrow area still gives 1.
    const int width = qMax(1, area.width() - left - 2);
    const QRect bounds =
        fontMetrics().boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX), textFlags, text());
    // An empty caption still takes one line.
    const int height = qMax(bounds.height(), fontMetrics().height());
    const int top =
        area.height() >= QWIDGETSIZE_MAX ? margin : qMax(margin, (area.height() - height) / 2);
    return {left, top, width, height};
}
