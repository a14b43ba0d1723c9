#include "ui/kit/DriveIcon.h"

#include "ui/kit/DriveDrawings.h"
#include "ui/kit/DriveIconGlow.h"
#include "ui/kit/IconDrawings.h"
#include "ui/kit/ThemeColors.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {

void installDrawings()
{
    static const bool installed = (installDriveDrawings(), true);
    Q_UNUSED(installed);
}

QRectF squareIn(const QRectF& frame)
{
    const qreal s = std::min(frame.width(), frame.height());
    return QRectF(frame.center() - QPointF(s, s) / 2, QSizeF(s, s));
}

int renderCount = 0;

QPixmap render(qreal ratio, DriveKind kind, IconStyle style, const std::optional<QColor>& tint, const QPalette& palette)
{
    const int pixels = qRound(DriveIcon::imageSize * ratio);
    QPixmap pixmap(pixels, pixels);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    DriveIcon::paint(p, QRectF(0, 0, DriveIcon::imageSize, DriveIcon::imageSize), kind, style, tint, false, palette);
    return pixmap;
}

} // namespace

void DriveIcon::paintDrawing(QPainter& painter, const QRectF& frame, DriveKind kind, IconStyle style,
                             const std::optional<QColor>& tint, const QColor& background)
{
    installDrawings();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    IconDrawings::draw(painter, style, IconDrawingInput{squareIn(frame), tint, kind == DriveKind::hdd, background});
    painter.restore();
}

void DriveIcon::paint(QPainter& painter, const QRectF& frame, DriveKind kind, IconStyle style,
                      const std::optional<QColor>& tint, bool online, const QPalette& palette)
{
    const ThemeColors& colours = ThemeColors::current();
    if (online)
        DriveIconGlow::paint(painter, squareIn(frame), kind, style, colours.online.resolve(palette));
    paintDrawing(painter, frame, kind, style, tint, colours.bg.resolve(palette));
}

QString DriveIcon::accessibleName(DriveKind kind, IconStyle style, bool online)
{
    QString name = style.value() != IconStyle::auto_ ? style.displayName()
        : kind == DriveKind::ssd                     ? QStringLiteral("SSD")
                                                     : QStringLiteral("HDD");
    if (!online)
        return name;
    return QCoreApplication::translate("DriveIcon", "%1, connected").arg(name);
}

qreal DriveIcon::glowReach(qreal s)
{
    return DriveIconGlow::reach(s);
}

QString DriveIcon::imageKey(DriveKind kind, IconStyle style, const std::optional<QString>& colourId)
{
    return QStringLiteral("%1|%2|%3")
        .arg(kind == DriveKind::ssd ? QStringLiteral("ssd") : QStringLiteral("hdd"),
             QString::fromLatin1(style.rawValue().data(), qsizetype(style.rawValue().size())),
             colourId.value_or(QString()));
}

QIcon DriveIcon::image(DriveKind kind, IconStyle style, const std::optional<QString>& colourId,
                       const std::optional<QColor>& tint, Appearance appearance)
{
    // Kept per appearance too: an image made in one would show its window colour through the
    // cut-outs in the other.
    static QHash<QString, QIcon> cache;
    const QString key = imageKey(kind, style, colourId) +
        (appearance == Appearance::dark ? QStringLiteral("|dark") : QStringLiteral("|light"));
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    ++renderCount;
    const QPalette palette = appearancePalette(appearance);
    QIcon icon;
    icon.addPixmap(render(1, kind, style, tint, palette));
    icon.addPixmap(render(2, kind, style, tint, palette));
    cache.insert(key, icon);
    return icon;
}

int DriveIcon::imageRenders()
{
    return renderCount;
}

DriveIconView::DriveIconView(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateLabel();
}

void DriveIconView::setIcon(DriveKind kind, IconStyle style, const std::optional<QColor>& tint, bool online)
{
    m_kind = kind;
    m_style = style;
    m_tint = tint;
    m_online = online;
    updateLabel();
    update();
}

void DriveIconView::setIconSize(qreal s)
{
    if (s == m_size)
        return;
    m_size = s;
    updateGeometry();
    update();
}

QSize DriveIconView::sizeHint() const
{
    const int edge = int(std::ceil(m_size + 2 * DriveIcon::glowReach(m_size)));
    return QSize(edge, edge);
}

void DriveIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF frame(QRectF(rect()).center() - QPointF(m_size, m_size) / 2, QSizeF(m_size, m_size));
    DriveIcon::paint(painter, frame, m_kind, m_style, m_tint, m_online, palette());
}

void DriveIconView::updateLabel()
{
    setAccessibleName(DriveIcon::accessibleName(m_kind, m_style, m_online));
}
