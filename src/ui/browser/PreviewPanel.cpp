#include "ui/browser/PreviewPanel.h"

#include "core/TaskBoard.h"
#include "platform/TypeRegistry.h"
#include "ui/kit/ScreenRoom.h"
#include "ui/kit/ShortenedLabel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int iconPx = 128;
// A resize is followed only once the pointer rests: a drag of the frame decodes once.
constexpr int roomCheckMs = 150;

} // namespace

PreviewPanel::PreviewPanel(QWidget* parent, TaskBoard* tasks)
    : QWidget(parent, Qt::Tool)
    , m_tasks(tasks)
    , m_title(new ShortenedLabel(QString(), Qt::ElideMiddle, this))
    , m_stage(new QWidget(this))
    , m_stack(new QStackedLayout(m_stage))
    , m_picture(new QLabel(m_stage))
    , m_text(new QPlainTextEdit(m_stage))
{
    setObjectName(QStringLiteral("previewPanel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(640, 520);
    // Names come from the drive: plain text, as the label keeps it.
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setObjectName(QStringLiteral("previewTitle"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setObjectName(QStringLiteral("previewPicture"));
    // The picture follows the panel's size; it never sets it.
    m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_text->setReadOnly(true);
    m_text->setObjectName(QStringLiteral("previewText"));
    m_stack->addWidget(m_picture);
    m_stack->addWidget(m_text);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->addWidget(m_title);
    column->addWidget(m_stage, 1);

    m_roomCheck.setSingleShot(true);
    m_roomCheck.setInterval(roomCheckMs);
    connect(&m_roomCheck, &QTimer::timeout, this, &PreviewPanel::checkRoom);
}

QSize PreviewPanel::pictureArea() const
{
    const QSize area = m_stage->size();
    const qreal ratio = devicePixelRatioF();
    return QSize(std::max(1, qRound(area.width() * ratio)), std::max(1, qRound(area.height() * ratio)));
}

void PreviewPanel::prepareToShow()
{
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    // The frame is the window manager's; until the panel has one of its own, the owner's tells.
    const QWidget& framed = m_placed || !owner ? *this : *owner;
    const QMargins frame = ScreenRoom::frameOf(framed);
    const QRect available = ScreenRoom::availableArea(owner ? *owner : *this);
    QRect client = geometry();
    if (!m_placed && owner)
        client.moveCenter(owner->geometry().center());
    if (!available.isEmpty())
        client = ScreenRoom::placeWithin(client, frame, available);
    setGeometry(client);
    m_placed = true;
    // Laid out now, so the first decode knows the room it has on screen.
    if (layout())
        layout()->activate();
}

void PreviewPanel::showPreview(QuickLook::Preview preview)
{
    setWindowTitle(preview.title);
    m_title->setText(preview.title);
    if (m_decoding) {
        m_waiting = std::move(preview);
        return;
    }
    startDecode(std::move(preview));
}

void PreviewPanel::letGo()
{
    m_waiting.reset();
}

void PreviewPanel::startDecode(QuickLook::Preview preview)
{
    const QSize area = pictureArea();
    if (!m_tasks) {
        const PreviewContent content = PreviewContent::decode(preview, area, TypeRegistry::shared());
        preview = {};
        showContent(content, area);
        return;
    }
    m_decoding = true;
    const QPointer<PreviewPanel> self(this);
    // A key of its own: a decode must never silence the resolving that goes on meanwhile. The
    // preview goes with the body and ends with it, closing the file it read.
    m_tasks->start(
        TaskKind::preview, 1, TaskPriority::userInitiated,
        [preview = std::move(preview), area](const TaskBoard::Context&) mutable {
            const PreviewContent content = PreviewContent::decode(preview, area, TypeRegistry::shared());
            preview = {};
            return content;
        },
        [self, area](PreviewContent content) {
            if (!self)
                return;
            self->m_decoding = false;
            if (self->m_waiting) {
                // Only the newest request counts: what finished now is already stale.
                QuickLook::Preview next = std::move(*self->m_waiting);
                self->m_waiting.reset();
                self->startDecode(std::move(next));
                return;
            }
            self->showContent(content, area);
        });
}

void PreviewPanel::showContent(const PreviewContent& content, QSize area)
{
    ++m_decoded;
    if (content.text) {
        m_image = {};
        m_reduced = false;
        m_text->setPlainText(*content.text);
        m_stack->setCurrentWidget(m_text);
        return;
    }
    m_decodedArea = area;
    m_reduced = content.reduced;
    if (!content.image.isNull()) {
        m_image = content.image;
        fitPicture();
    } else {
        m_image = {};
        const QIcon icon = style()->standardIcon(content.folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
        m_picture->setPixmap(icon.pixmap(QSize(iconPx, iconPx), devicePixelRatioF()));
    }
    m_stack->setCurrentWidget(m_picture);
}

void PreviewPanel::fitPicture()
{
    if (m_image.isNull())
        return;
    QImage shown = m_image;
    PreviewContent::fitInto(shown, pictureArea());
    QPixmap picture = QPixmap::fromImage(shown);
    picture.setDevicePixelRatio(devicePixelRatioF());
    m_picture->setPixmap(picture);
}

void PreviewPanel::checkRoom()
{
    ++m_roomChecks;
    if (!isVisible())
        return;
    fitPicture();
    const QSize area = pictureArea();
    if (m_reduced && (area.width() > m_decodedArea.width() || area.height() > m_decodedArea.height())) {
        // Asked for once per size: a request under way is not asked for again.
        m_decodedArea = area;
        emit wantsLargerPicture();
    }
}

void PreviewPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        m_roomCheck.start();
}

void PreviewPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // On screen at last: the window manager may have given it another size than was asked.
    m_roomCheck.start();
}

void PreviewPanel::keyPressEvent(QKeyEvent* event)
{
    // Arrows typed here reach the browser through its hook; Space and Escape close the panel.
    if ((event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) || event->key() == Qt::Key_Escape) {
        emit closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}
