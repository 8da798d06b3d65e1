/*
 * Paints a label's text cut at the right with "…" when it is wider than the space inside the frame
 * and margins. It shows the whole text as a tool tip only then. isCut, painting and tool tips all
 * compare with shownText, which elides to the width of textArea on each call.
 */
#include "ElidingLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

ElidingLabel::ElidingLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

bool ElidingLabel::isCut() const
{
    return shownText() != text();
}

QSize ElidingLabel::minimumSizeHint() const
{
    // A first letter and the "…" stay; everything else may be cut.
    QSize size = QLabel::minimumSizeHint();
    // With margin 2 and frame 1, the floor is the width of "W…" plus 2 × (2 + 1) = 6 pixels;
    // std::min keeps a smaller hint from QLabel.
    const int least = fontMetrics().horizontalAdvance(QStringLiteral("W\u2026")) + 2 * (margin() + frameWidth());
    size.setWidth(std::min(size.width(), least));
    return size;
}

bool ElidingLabel::event(QEvent* event)
{
    // A text that is not cut goes through QLabel's own tool tip handling.
    if (event->type() == QEvent::ToolTip && isCut()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void ElidingLabel::paintEvent(QPaintEvent* event)
{
    if (!isCut()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    // visualAlignment turns leading and trailing alignment into left and right for right-to-left
    // layouts.
    style()->drawItemText(&painter, textArea(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shownText(), foregroundRole());
}

QRect ElidingLabel::textArea() const
{
    // contentsRect already leaves out the frame; the margin comes off all four sides here as well.
    return contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
}

QString ElidingLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, textArea().width());
}
