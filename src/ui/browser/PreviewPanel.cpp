#include "ui/browser/PreviewPanel.h"

#include "core/TaskBoard.h"
#include "platform/TypeRegistry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int iconPx = 128;

} // namespace

PreviewPanel::PreviewPanel(QWidget* parent, TaskBoard* tasks)
    : QWidget(parent, Qt::Tool)
    , m_tasks(tasks)
    , m_title(new QLabel(this))
    , m_stack(new QStackedLayout)
    , m_picture(new QLabel(this))
    , m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("previewPanel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(640, 520);
    // Names come from the drive: never rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setObjectName(QStringLiteral("previewTitle"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setObjectName(QStringLiteral("previewPicture"));
    m_text->setReadOnly(true);
    m_text->setObjectName(QStringLiteral("previewText"));
    m_stack->addWidget(m_picture);
    m_stack->addWidget(m_text);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->addWidget(m_title);
    column->addLayout(m_stack, 1);
}

int PreviewPanel::devicePixels() const
{
    const QSize area = m_picture->size().isEmpty() ? size() : m_picture->size();
    return qMax(1, int(qMax(area.width(), area.height()) * devicePixelRatioF()));
}

void PreviewPanel::showPreview(const QuickLook::Preview& preview)
{
    setWindowTitle(preview.title);
    m_title->setText(preview.title);
    if (m_decoding) {
        m_waiting = preview;
        return;
    }
    startDecode(preview);
}

void PreviewPanel::startDecode(QuickLook::Preview preview)
{
    const int px = devicePixels();
    if (!m_tasks) {
        showContent(PreviewContent::decode(preview, px, TypeRegistry::shared()));
        return;
    }
    m_decoding = true;
    const QPointer<PreviewPanel> self(this);
    // A key of its own: a decode must never silence the resolving that goes on meanwhile.
    m_tasks->start(
        TaskKind::preview, 1, TaskPriority::userInitiated,
        [preview = std::move(preview), px](const TaskBoard::Context&) {
            return PreviewContent::decode(preview, px, TypeRegistry::shared());
        },
        [self](PreviewContent content) {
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
            self->showContent(content);
        });
}

void PreviewPanel::showContent(const PreviewContent& content)
{
    ++m_decoded;
    if (content.text) {
        m_text->setPlainText(*content.text);
        m_stack->setCurrentWidget(m_text);
        return;
    }
    QPixmap picture;
    if (!content.image.isNull()) {
        picture = QPixmap::fromImage(content.image);
        picture.setDevicePixelRatio(devicePixelRatioF());
    } else {
        const QIcon icon = style()->standardIcon(content.folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
        picture = icon.pixmap(QSize(iconPx, iconPx), devicePixelRatioF());
    }
    m_picture->setPixmap(picture);
    m_stack->setCurrentWidget(m_picture);
}

void PreviewPanel::keyPressEvent(QKeyEvent* event)
{
    // Arrows typed here reach the browser through its hook; Space and Escape close the panel.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        QuickLook::toggle(std::nullopt);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        QuickLook::closePanel();
        return;
    }
    QWidget::keyPressEvent(event);
}
