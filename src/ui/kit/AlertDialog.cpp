#include "ui/kit/AlertDialog.h"

#include "ui/kit/AppIconChoice.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int iconSize = 64;
// Beyond this the informative text scrolls, so an alert never outgrows the screen.
constexpr int maxInformativeHeight = 360;

// Plain text that wraps at word boundaries, and inside a word too long for a line (paths,
// identifiers), which QLabel would let overflow.
class WrappingLabel : public QLabel {
public:
    WrappingLabel()
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(std::ceil(layOut(width, nullptr))); }
    QSize sizeHint() const override { return QSize(AlertDialog::textWidth, heightForWidth(AlertDialog::textWidth)); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        layOut(width(), &painter);
    }

private:
    // Lays the text out in `width`, drawing it when a painter is given; gives the height. A line is
    // as tall as what it holds: a character the font lacks (the marks that isolate a name among
    // them) comes from another font, whose ascent and descent can exceed the label font's, and
    // the last line's descenders and underscores hang into the descent.
    qreal layOut(int width, QPainter* painter) const
    {
        const QFontMetricsF metrics(font());
        qreal y = 0;
        const QStringList paragraphs = text().split(QLatin1Char('\n'));
        for (const QString& paragraph : paragraphs) {
            QTextLayout layout(paragraph, font());
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            bool any = false;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, y));
                y += std::max(line.height(), metrics.lineSpacing());
                any = true;
            }
            layout.endLayout();
            if (!any)
                y += metrics.lineSpacing();
            if (painter)
                layout.draw(painter, QPointF(0, 0));
        }
        return y;
    }
};

QIcon applicationIcon()
{
    const QIcon icon = QApplication::windowIcon();
    return icon.isNull() ? QIcon(QString::fromLatin1(AppIconChoice::standardResource)) : icon;
}

} // namespace

AlertDialog::AlertDialog(QWidget* parent)
        : QDialog(parent), m_icon(new QLabel), m_message(new WrappingLabel), m_informative(new WrappingLabel),
          m_texts(new QVBoxLayout), m_buttonRow(new QHBoxLayout)
{
    setWindowTitle(QStringLiteral("Cairnkeeper"));
    setSizeGripEnabled(false);

    m_icon->setObjectName(QStringLiteral("icon"));
    m_icon->setFixedSize(iconSize, iconSize);
    m_icon->setPixmap(applicationIcon().pixmap(iconSize, iconSize));

    m_message->setObjectName(QStringLiteral("message"));
    m_message->setFont(Theme::font(13, QFont::Bold));
    m_informative->setObjectName(QStringLiteral("informative"));
    m_informative->setFont(Theme::font(12));
    m_informative->hide();

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("informativeScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setBackgroundRole(QPalette::Window);
    scroll->setWidget(m_informative);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->hide();

    m_texts->setContentsMargins(0, 0, 0, 0);
    m_texts->setSpacing(8);
    m_texts->addWidget(m_message);
    m_texts->addWidget(scroll);

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(m_icon, 0, Qt::AlignTop);
    // Texts wrap at the text width; a wider accessory (a form) widens the column.
    auto* column = new QWidget;
    column->setMinimumWidth(textWidth);
    column->setLayout(m_texts);
    top->addWidget(column, 0, Qt::AlignTop);

    m_buttonRow->setSpacing(8);
    m_buttonRow->addStretch(1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 16);
    root->setSpacing(18);
    root->setSizeConstraint(QLayout::SetFixedSize);
    root->addLayout(top);
    root->addLayout(m_buttonRow);
}

QString AlertDialog::message() const
{
    return m_message->text();
}

void AlertDialog::setMessage(const QString& message)
{
    m_message->setText(message);
    m_message->updateGeometry();
}

QString AlertDialog::informativeText() const
{
    return m_informative->text();
}

void AlertDialog::setInformativeText(const QString& text)
{
    m_informative->setText(text);
    m_informative->setVisible(!text.isEmpty());
    auto* scroll = findChild<QScrollArea*>(QStringLiteral("informativeScroll"));
    scroll->setVisible(!text.isEmpty());
    scroll->setFixedHeight(std::min(m_informative->heightForWidth(textWidth), maxInformativeHeight));
    scroll->setVerticalScrollBarPolicy(m_informative->heightForWidth(textWidth) > maxInformativeHeight
                                           ? Qt::ScrollBarAsNeeded
                                           : Qt::ScrollBarAlwaysOff);
}

void AlertDialog::setIcon(const QIcon& icon)
{
    m_iconGiven = true;
    m_icon->setPixmap(icon.pixmap(iconSize, iconSize));
}

void AlertDialog::setAccessory(QWidget* accessory)
{
    if (m_accessory == accessory)
        return;
    delete m_accessory;
    m_accessory = accessory;
    if (accessory) {
        // A little more room above the accessory than between the texts.
        accessory->setContentsMargins(0, 4, 0, 0);
        m_texts->addWidget(accessory);
    }
}

int AlertDialog::addButton(const QString& title, Roles roles)
{
    auto* button = new QPushButton(title);
    const int index = int(m_buttons.size());
    // Return belongs to the default button alone, whichever button has the focus.
    button->setAutoDefault(false);
    button->setMinimumWidth(80);
    connect(button, &QPushButton::clicked, this, [this, index] { press(index); });
    m_buttons.append(button);
    m_roles.append(roles);
    if (roles & defaultAction)
        m_default = index;
    if (roles & cancel)
        m_cancel = index;
    m_buttonRow->addWidget(button);
    paintRoles();
    return index;
}

void AlertDialog::paintRoles()
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        QPushButton* button = m_buttons[i];
        button->setDefault(i == m_default);
        if (m_roles[i] & destructive) {
            QPalette red = button->palette();
            // The platform's destructive red, lighter in dark so it reads on the grey button.
            red.setColor(QPalette::ButtonText, Theme::systemRed().resolve(palette()));
            button->setPalette(red);
        }
    }
}

void AlertDialog::press(int index)
{
    if (index < 0 || index >= m_buttons.size())
        return;
    m_pressed = index;
    done(index == m_cancel ? Rejected : Accepted);
}

void AlertDialog::reject()
{
    m_pressed = m_cancel;
    done(Rejected);
}

void AlertDialog::done(int result)
{
    QDialog::done(result);
    emit closed(m_pressed);
}

void AlertDialog::showEvent(QShowEvent* event)
{
    m_pressed = -1;
    // An accessory with a focus proxy (its field) starts with the focus, else the default button.
    if (m_accessory && m_accessory->focusProxy())
        m_accessory->setFocus(Qt::OtherFocusReason);
    else if (m_default >= 0)
        m_buttons[m_default]->setFocus(Qt::OtherFocusReason);
    if (!m_iconGiven)
        m_icon->setPixmap(applicationIcon().pixmap(iconSize, iconSize));
    QDialog::showEvent(event);
}

void AlertDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paintRoles();
}
