/*
 * Wraps a frameless QLineEdit in a painted glass capsule with a magnifier, a clear button and a
 * focus ring. The line edit holds the text; edits by the user go out through textEdited, while
 * text set by the program does not. An event filter on the line edit drives the ring and takes
 * Escape. Soon after the field is shown, an empty one gives up the focus it was handed, and mouse
 * events on the capsule's padding are kept from the window.
 */
#include "ui/kit/GlassSearchField.h"

#include "core/Scheduler.h"
#include "ui/kit/CurrentEvent.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Glyphs.h"
#include "ui/kit/NotificationCenter.h"
#include "ui/kit/PixelSquare.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/ThemeColors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>

namespace {

constexpr qreal fieldPaddingX = 12;
constexpr qreal fieldSpacing = 6;
constexpr qreal magnifierSize = 12.5;
constexpr qreal clearSize = 12;
// Milliseconds from the show to the second look at the focus.
constexpr int secondCheckMs = 300;

// The clear button: the glyph alone, dimmed; the whole frame takes clicks.
class ClearButton : public QAbstractButton {
public:
    explicit ClearButton(QWidget* parent) : QAbstractButton(parent)
    {
        // A click here must not take the focus out of the text.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setToolTip(GlassSearchField::tr("Clear"));
        setAccessibleName(GlassSearchField::tr("Clear"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRectF area = rect();
        Glyphs::paint(painter, pixelSquare(area.center(), clearSize, devicePixelRatioF()),
                      QStringLiteral("xmark.circle.fill"), ThemeColors::current().dim.resolve(this));
    }
};

} // namespace

GlassSearchField::GlassSearchField(Scheduler& scheduler, QWidget* parent)
        : QWidget(parent), m_scheduler(scheduler),
          m_glass(new ControlBackground(this, false, QMarginsF(ringRoom, ringRoom, ringRoom, ringRoom))),
          m_edit(new QLineEdit(this)), m_clear(new ClearButton(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Focus given to the field lands in the line edit, which does the typing.
    setFocusProxy(m_edit);

    m_edit->setObjectName(QStringLiteral("searchText"));
    m_edit->setFrame(false);
    m_edit->setFont(Theme::font(13));
    // Transparent over the glass; the other roles still follow the appearance.
    QPalette clear = m_edit->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(clear);
    m_edit->installEventFilter(this);

    m_clear->setObjectName(QStringLiteral("clear"));
    m_clear->hide();

    // QLineEdit sends textEdited for the user's edits but not for setText() or clear(), whereas
    // textChanged below comes for both, so the clear button follows either.
    connect(m_edit, &QLineEdit::textEdited, this, &GlassSearchField::textEdited);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // One space counts as text.
        const bool show = !text.isEmpty();
        // isVisibleTo ignores whether the field itself is shown, so the comparison also holds
        // while it is hidden.
        if (show != m_clear->isVisibleTo(this)) {
            m_clear->setVisible(show);
            layOut();
        }
    });
    connect(m_clear, &QAbstractButton::clicked, this, &GlassSearchField::clearByUser);
    connect(&m_ring, &AnimatedReal::changed, this, qOverload<>(&QWidget::update));
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this, [this](const QString& name) {
        // A hidden field would keep the focus for when it shows; Find means now or not at all.
        if (name == NotificationCenter::focusSearch() && isVisible())
            m_edit->setFocus(Qt::ShortcutFocusReason);
    });
    layOut();
}

QString GlassSearchField::text() const
{
    return m_edit->text();
}

void GlassSearchField::setText(const QString& text)
{
    // Setting an equal text would still move the cursor to the end and drop the selection and the
    // undo history.
    if (text != m_edit->text())
        m_edit->setText(text);
}

QString GlassSearchField::prompt() const
{
    return m_edit->placeholderText();
}

void GlassSearchField::setPrompt(const QString& prompt)
{
    m_edit->setPlaceholderText(prompt);
}

bool GlassSearchField::focused() const
{
    // Asks for the window's focus widget, so the answer stays true while the window is inactive,
    // unlike hasFocus().
    return m_edit->window()->focusWidget() == m_edit;
}

void GlassSearchField::clearByUser()
{
    if (m_edit->text().isEmpty())
        return;
    m_edit->clear();
    // clear() does not send textEdited, so it is sent here. An already empty field returned above
    // and reports nothing.
    emit textEdited(QString());
}

void GlassSearchField::dropFocusIfEmpty()
{
    if (!m_edit->text().isEmpty() || !focused())
        return;
    // The user clicking into the field as the window appears keeps it.
    if (CurrentEvent::isLeftMouseDown())
        return;
    // The focus is dropped before the hand-off runs, so the callback is free to place it
    // elsewhere.
    m_edit->clearFocus();
    if (m_handOff)
        m_handOff();
}

void GlassSearchField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show is the window coming back from minimised: no check then.
    if (event->spontaneous())
        return;
    // The first check runs once control is back in the event loop; the second catches focus that
    // arrives later. Each looks at the state afresh, so text typed in between keeps the focus.
    m_scheduler.after(0, this, [this] { dropFocusIfEmpty(); });
    m_scheduler.after(secondCheckMs, this, [this] { dropFocusIfEmpty(); });
}

bool GlassSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // The filter goes on to the base class after this, so the line edit still gets its
            // focus events.
            m_ring.moveTo(1, Theme::ease());
            break;
        case QEvent::FocusOut:
            m_ring.moveTo(0, Theme::ease());
            break;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            // QLineEdit lets Escape through, to a dialog or the window; here it clears the text and
            // the focus stays.
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
                break;
            // Accepting the ShortcutOverride claims the key from any shortcut, and Qt then
            // delivers it as a KeyPress. The text is cleared at that second event.
            key->accept();
            if (event->type() == QEvent::KeyPress)
                clearByUser();
            // Filtered out even when the field is empty, so Escape goes no further from here.
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool GlassSearchField::onCapsule(QPointF point) const
{
    return capsule(capsuleRect()).contains(point);
}

void GlassSearchField::mousePressEvent(QMouseEvent* event)
{
    // The ring's room around the capsule stays the window's.
    if (!onCapsule(event->position())) {
        event->ignore();
        return;
    }
    // Other buttons are taken too, but leave the focus where it is.
    if (event->button() == Qt::LeftButton)
        m_edit->setFocus(Qt::MouseFocusReason);
    m_pressed = true;
    event->accept();
}

void GlassSearchField::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Else the second click of a double click on the padding would zoom the window.
    if (!onCapsule(event->position())) {
        event->ignore();
        return;
    }
    event->accept();
}

void GlassSearchField::mouseMoveEvent(QMouseEvent* event)
{
    // A press taken here keeps its drag here.
    event->setAccepted(m_pressed);
}

void GlassSearchField::mouseReleaseEvent(QMouseEvent* event)
{
    // A release belongs to whoever took the press, so one without a press here is passed on.
    event->setAccepted(m_pressed);
    // buttons() lists those still held after this release: with two pressed, the drag stays here
    // until the second is let go.
    if (event->buttons() == Qt::NoButton)
        m_pressed = false;
}

QRectF GlassSearchField::capsuleRect() const
{
    return m_glass->glassRect();
}

void GlassSearchField::layOut()
{
    const QRectF capsuleArea = capsuleRect();
    // Text starts 12 + 12.5 + 6 = 30.5 from the capsule's left edge, just past the magnifier that
    // paintEvent draws.
    qreal left = capsuleArea.left() + fieldPaddingX + magnifierSize + fieldSpacing;
    qreal right = capsuleArea.right() - fieldPaddingX;
    if (m_clear->isVisibleTo(this)) {
        const qreal height = capsuleArea.height() - 6;
        m_clear->setGeometry(
            QRectF(right - clearSize, capsuleArea.center().y() - height / 2, clearSize, height).toAlignedRect());
        // With the clear button shown, the text ends 18 sooner: 12 for the glyph and 6 for the
        // gap. This is why layOut() must run whenever the button comes or goes.
        right -= clearSize + fieldSpacing;
    }
    const int editHeight = m_edit->sizeHint().height();
    // In a very narrow field right can fall below left; the width then stops at 0.
    m_edit->setGeometry(
        QRectF(left, capsuleArea.center().y() - editHeight / 2.0, std::max(right - left, 0.0), editHeight).toRect());
}

void GlassSearchField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

QSize GlassSearchField::sizeHint() const
{
    return QSize(220, capsuleHeight) + QSize(int(2 * ringRoom), int(2 * ringRoom));
}

QSize GlassSearchField::minimumSizeHint() const
{
    // Leaves about 40 for text: 24 + 12.5 + 6 + 40 = 82.5, cut to 82, plus the ring's room on both
    // sides.
    return QSize(int(2 * fieldPaddingX + magnifierSize + fieldSpacing + 40), capsuleHeight) +
        QSize(int(2 * ringRoom), int(2 * ringRoom));
}

void GlassSearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The order is the stacking: fill, magnifier, edge, then the ring on top. The line edit and
    // the clear button are child widgets and paint after all of it.
    m_glass->paintFill(painter);
    const QRectF capsuleArea = capsuleRect();
    const QRectF magnifier =
        pixelSquare(QPointF(capsuleArea.left() + fieldPaddingX + magnifierSize / 2, capsuleArea.center().y()), magnifierSize,
                    devicePixelRatioF());
    Glyphs::paint(painter, magnifier, QStringLiteral("magnifyingglass"), ThemeColors::current().dim.resolve(palette()),
                  QFont::Medium);
    m_glass->paintEdge(painter);

    // The ring straddles the glass's edge: 1.5 outside (the widget's room) to 1 inside.
    FocusRing::paint(painter, capsuleArea, capsuleArea.height() / 2, m_ring.value());
}
