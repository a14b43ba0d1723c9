#include "ui/window/AddMenu.h"

#include "catalog/IsolatedName.h"
#include "catalog/SizeFormat.h"
#include "core/AppState.h"
#include "ui/kit/ControlBackground.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/MenuText.h"
#include "ui/kit/PixelSquare.h"
#include "ui/kit/ThemeColors.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <vector>

AddMenu::AddMenu(AppState& state, QWidget* parent)
        : QToolButton(parent), m_state(&state), m_menu(new QMenu(this)),
          m_glass(new ControlBackground(this, true, QMarginsF(room, room, room, room)))
{
    setObjectName(QStringLiteral("addMenu"));
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::NoFocus);
    setToolTip(tr("Add a drive or create a group"));
    setAccessibleName(tr("Add"));
    setPopupMode(QToolButton::InstantPopup);
    setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &AddMenu::rebuild);
    connect(&m_scale, &AnimatedReal::changed, this, qOverload<>(&QWidget::update));
}

QString AddMenu::volumeLabel(const MountedVolume& volume)
{
    QString label =
        isolatedName(volume.name) + QStringLiteral(" — ") + SizeFormat::byteCount(volume.capacity);
    if (volume.isDiskImage)
        label += tr(" (disk image)");
    return label;
}

void AddMenu::rebuild()
{
    m_menu->clear();
    if (!m_state)
        return;
    const QPointer<AppState> s = m_state;
    m_menu->addAction(tr("Add Drive…"), this, [s] {
        if (s)
            s->addDriveFromPanel();
    });
    const std::vector<MountedVolume> volumes = s->unarchivedVolumes();
    QAction* heading = m_menu->addAction(volumes.empty() ? tr("No other drives connected") : tr("Connected drives"));
    heading->setEnabled(false);
    for (const MountedVolume& volume : volumes) {
        m_menu->addAction(plainMenuText(volumeLabel(volume)), this, [s, volume] {
            if (!s)
                return;
            // Added meanwhile, or gone: the item no longer stands for a volume to add.
            const std::vector<MountedVolume> now = s->unarchivedVolumes();
            if (std::any_of(now.begin(), now.end(), [&](const MountedVolume& v) { return v.uuid == volume.uuid; }))
                s->addVolume(volume);
        });
    }
    if (!s->ignored().empty()) {
        m_menu->addAction(tr("Ask Again for Ignored Drives"), this, [s] {
            if (s)
                s->askAgainForIgnored();
        });
    }
    m_menu->addSeparator();
    m_menu->addAction(tr("New Group…"), this, [s] {
        if (!s)
            return;
        const std::set<int64_t>& selected = s->selectedDrives();
        s->startGroupEditor(std::vector<int64_t>(selected.begin(), selected.end()));
    });
}

bool AddMenu::hitButton(const QPoint& pos) const
{
    QPainterPath circle;
    circle.addEllipse(m_glass->glassRect());
    return circle.contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void AddMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const qreal scale = m_scale.value();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    m_glass->paintFill(painter);
    // Whole pixels only while at rest; the hover's scale moves the glyph anyway.
    Glyphs::paint(painter, pixelSquare(centre, glyphSize, devicePixelRatioF()), QStringLiteral("plus"),
                  Theme::accentColor(), QFont::DemiBold);
    m_glass->paintEdge(painter);
}

void AddMenu::enterEvent(QEnterEvent* event)
{
    QToolButton::enterEvent(event);
    setHover(true);
}

void AddMenu::leaveEvent(QEvent* event)
{
    QToolButton::leaveEvent(event);
    setHover(false);
}

void AddMenu::setHover(bool hover)
{
    if (hover == m_hover)
        return;
    m_hover = hover;
    m_scale.moveTo(hover ? hoveredScale : 1, Theme::ease());
}
