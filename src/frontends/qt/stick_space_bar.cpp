/*
 * Draws three amounts as one horizontal bar, scaled to the widget's width. setBar() stores the
 * amounts and asks for a repaint, and paintEvent() works out the pixels anew each time, so a
 * resize needs no extra code.
 */
#include "frontends/qt/stick_space_bar.h"

#include <QPainter>
#include <QStyle>

namespace vantoli
{

StickSpaceBar::StickSpaceBar(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StickSpaceBar::setBar(const SpaceBar& bar)
{
    m_bar = bar;
    update();
}

QSize StickSpaceBar::sizeHint() const
{
    return {fontMetrics().averageCharWidth() * 40, fontMetrics().height() + 6};
}

QSize StickSpaceBar::minimumSizeHint() const
{
    return {fontMetrics().averageCharWidth() * 10, fontMetrics().height() + 6};
}

void StickSpaceBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(frame, palette().base());
    // Summing as double avoids integer overflow and division. With 200 pixels and 30, 50 and 20,
    // the parts take 60 and 100 pixels, and the last 40 keep the base colour. A total of 0 leaves
    // just the empty frame.
    const double total
        = static_cast<double>(m_bar.stays) + static_cast<double>(m_bar.lands) + static_cast<double>(m_bar.free);
    if (total > 0) {
        const int width = frame.width();
        const int stays = static_cast<int>(static_cast<double>(width) * static_cast<double>(m_bar.stays) / total);
        const int lands = static_cast<int>(static_cast<double>(width) * static_cast<double>(m_bar.lands) / total);
        painter.fillRect(QRect(frame.left(), frame.top(), stays, frame.height()), palette().mid());
        painter.fillRect(QRect(frame.left() + stays, frame.top(), lands, frame.height()), palette().highlight());
    }
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(frame);
}

} // namespace vantoli
