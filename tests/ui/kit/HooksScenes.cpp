// Scenes of the window and event hooks for the screenshot program.

#include "ui/shots/Scene.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Motion.h"
#include "ui/kit/ThemeColors.h"
#include "ui/kit/Tile.h"
#include "ui/kit/WheelRubberBand.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <memory>

namespace {

// A column of rows, like the overview's list of drives.
class Rows : public QWidget {
public:
    Rows() { setFixedSize(300, 12 + 14 * 48); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Appearance a = bestAppearance(palette()).value_or(Appearance::light);
        for (int i = 0; i < 14; ++i) {
            const QRectF row(12, 12 + i * 48, width() - 24, 38);
            Tile::paintBackground(p, row, 10, Tile::Look{0, 0, a});
            p.setPen(ThemeColors::current().text.resolve(a));
            p.setFont(Theme::font(13));
            p.drawText(row.adjusted(14, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       QStringLiteral("Drive %1").arg(i + 1));
            Tile::paintBorder(p, row, 10, Tile::Look{0, 0, a});
        }
    }
};

QScrollArea* kickedArea()
{
    auto* area = new QScrollArea;
    area->setFixedSize(320, 260);
    area->setWidget(new Rows);
    area->viewport()->setAutoFillBackground(true);
    QPalette palette = area->viewport()->palette();
    palette.setColor(QPalette::Window, ThemeColors::current().bg.resolve(area));
    area->viewport()->setPalette(palette);
    area->viewport()->setBackgroundRole(QPalette::Window);
    return area;
}

// One wheel notch against the end, shown at the kick's peak (70 ms in).
void kickAtPeak(QScrollArea* area, bool atBottom)
{
    auto clock = std::make_shared<qint64>(0);
    auto* band = new WheelRubberBand(area);
    band->setClock([clock] { return *clock; });
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(atBottom ? bar->maximum() : bar->minimum());
    // Scenes run with instant motion, under which nothing kicks.
    Motion::setInstant(false);
    const QPointF at(100, 100);
    QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, atBottom ? -120 : 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &wheel);
    Motion::setInstant(true);
    *clock = qint64(WheelRubberBand::peakSeconds * 1000);
    band->step();
}

} // namespace

// Two scroll areas at the peak of a wheel's kick: at the top (content pushed down) and at the
// bottom (content pushed up); the gap shows the plain background. A third at rest, to compare.
CK_SCENE(wheel_rubber_band)
{
    auto* window = new QWidget;
    auto* grid = new QGridLayout(window);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(24);
    QScrollArea* areas[3] = {kickedArea(), kickedArea(), kickedArea()};
    grid->addWidget(new QLabel(QStringLiteral("At the top, wheel up")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("At the bottom, wheel down")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("At rest")), 0, 2);
    for (int i = 0; i < 3; ++i)
        grid->addWidget(areas[i], 1, i);
    window->show();
    QApplication::processEvents();
    kickAtPeak(areas[0], false);
    kickAtPeak(areas[1], true);
    return window;
}
