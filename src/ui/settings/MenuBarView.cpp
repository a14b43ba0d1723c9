#include "ui/settings/MenuBarView.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>

MenuBarView::MenuBarView(AppState& state, const QList<QAction*>& commands, QWidget* parent)
    : QMenu(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("menuBarView"));
    QAction* open = addAction(tr("Open Cairnkeeper"), this, &MenuBarView::openMainWindowRequested);
    open->setObjectName(QStringLiteral("openMainWindow"));
    open->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    addSeparator();
    addActions(commands);
    addSeparator();
    QAction* quit = addAction(tr("Quit Cairnkeeper"), this, &MenuBarView::quitRequested);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
}

QPixmap MenuBarView::drawIcon(qreal scale)
{
    // Design units of a 722-unit drawing scaled into 17.5 px, centred in 18 × 16.
    constexpr qreal s = 17.5 / 722.0;
    constexpr qreal x0 = (18.0 - 680.0 * s) / 2.0;
    constexpr qreal y0 = 1.0;
    QPixmap pixmap(QSize(qRound(18 * scale), qRound(16 * scale)));
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);

    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const qreal top : {223.2, 429.2, 635.2}) {
        const qreal d = top - 223.2;
        path.addRoundedRect(QRectF(x0, y0 + d * s, 680 * s, 165.6 * s), 48 * s, 48 * s);
        path.addEllipse(QPointF(x0 + 588 * s, y0 + (d + 82.8) * s), 40 * s, 40 * s);
    }
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Trays come light and dark: a light shape with a dark rim reads on both.
    painter.setPen(QPen(QColor(0x30, 0x30, 0x33), 0.4));
    painter.setBrush(QColor(0xEE, 0xEE, 0xF0));
    painter.drawPath(path);
    return pixmap;
}

const QIcon& MenuBarView::icon()
{
    static const QIcon icon = [] {
        QIcon i;
        for (const qreal scale : {1.0, 2.0, 3.0, 4.0})
            i.addPixmap(drawIcon(scale));
        return i;
    }();
    return icon;
}
