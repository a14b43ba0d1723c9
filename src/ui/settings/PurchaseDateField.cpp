/*
 * Edits an optional day, showing either a button that sets today or a date field with calendar and
 * remove buttons. The value lives in m_date: showDate() copies it into the controls, and choose()
 * takes a day from the field or the calendar back into it. Changes made by a person emit
 * dateEdited, while setDate() stays silent. The function passed in as today gives the latest day
 * that can be chosen, and is asked again at each showing.
 */
#include "ui/settings/PurchaseDateField.h"

#include "ui/kit/Glyphs.h"
#include "ui/kit/TechButton.h"
#include "ui/kit/ThemeColors.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

BareGlyphButton::BareGlyphButton(const QString& glyph, const QString& help, bool dim, QWidget* parent)
    : QAbstractButton(parent), m_glyph(glyph), m_dim(dim)
{
    setToolTip(help);
    setAccessibleName(help);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab; a click does not take the focus from the date field.
    setFocusPolicy(Qt::TabFocus);
}

void BareGlyphButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& theme = ThemeColors::current();
    QColor colour = (m_dim ? theme.dim : theme.text).resolve(this);
    if (isDown())
        colour.setAlphaF(colour.alphaF() * 0.6);
    const qreal side = 14;
    Glyphs::paint(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), m_glyph, colour);
}

PurchaseDateField::PurchaseDateField(std::function<QDate()> today, QWidget* parent)
    : QWidget(parent)
    , m_today(std::move(today))
    , m_set(new TechButton(tr("Set Date…")))
    , m_dated(new QWidget)
    , m_field(new QDateEdit)
    , m_calendarButton(new BareGlyphButton(QStringLiteral("calendar"), tr("Choose from a calendar"), false))
    , m_remove(new BareGlyphButton(QStringLiteral("xmark.circle.fill"), tr("Remove the purchase date"), true))
    , m_popup(new QFrame(this, Qt::Popup))
    , m_calendar(new QCalendarWidget)
{
    setObjectName(QStringLiteral("purchaseDate"));
    m_set->setObjectName(QStringLiteral("setDate"));
    m_set->setFocusPolicy(Qt::TabFocus);
    m_field->setObjectName(QStringLiteral("purchaseDay"));
    m_calendarButton->setObjectName(QStringLiteral("calendarButton"));
    m_remove->setObjectName(QStringLiteral("removeDate"));
    m_calendar->setObjectName(QStringLiteral("purchaseCalendar"));

    // Day, month, year with dots whatever the locale, as the form has always shown it.
    m_field->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_field->setCalendarPopup(false);
    m_field->setAccessibleName(tr("Purchased"));
    connect(m_field, &QDateEdit::dateChanged, this, &PurchaseDateField::choose);

    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate day) {
        m_field->setDate(day);
        // Usually a repeat, since a changed field has already called choose(), and then it returns
        // early. It matters when the field already shows the clicked day and so reports no change,
        // although m_date holds something else, such as a date that cannot be shown.
        choose(m_field->date());
    });
    // Sent on a double click or Return; a single click picks the day and leaves the calendar open.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate) { m_popup->hide(); });
    // The click that closes the calendar is not handed on, so its own button toggles it.
    m_popup->setAttribute(Qt::WA_NoMouseReplay);
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto* popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(10, 10, 10, 10);
    popupLayout->addWidget(m_calendar);

    connect(m_set, &QAbstractButton::clicked, this, [this] {
        const QDate today = m_today();
        m_date = startOfDay(today);
        showDate();
        emit dateEdited(m_date);
        // Anchored to the calendar button because showDate() has just hidden the one that was
        // clicked.
        toggleCalendar(m_calendarButton);
    });
    connect(m_calendarButton, &QAbstractButton::clicked, this, [this] { toggleCalendar(m_calendarButton); });
    connect(m_remove, &QAbstractButton::clicked, this, [this] {
        m_popup->hide();
        m_date.reset();
        showDate();
        emit dateEdited(m_date);
    });

    auto* datedRow = new QHBoxLayout(m_dated);
    datedRow->setContentsMargins(0, 0, 0, 0);
    datedRow->setSpacing(6);
    datedRow->addWidget(m_field);
    datedRow->addWidget(m_calendarButton);
    datedRow->addWidget(m_remove);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_set);
    row->addWidget(m_dated);
    // Needs m_date, the layouts and the controls in place; it decides which of the two looks
    // appears first.
    showDate();
}

bool PurchaseDateField::calendarShown() const
{
    return m_popup->isVisible();
}

void PurchaseDateField::setDate(const std::optional<Date>& date)
{
    m_date = date;
    showDate();
}

void PurchaseDateField::showDate()
{
    const QDate today = m_today();
    {
        // Lowering the maximum or setting the day can emit dateChanged, which would run choose(),
        // overwrite m_date and report an edit nobody made.
        const QSignalBlocker quiet(m_field);
        m_field->setMaximumDate(today);
        if (m_date)
            m_field->setDate(localDay(*m_date));
    }
    m_calendar->setMaximumDate(today);
    if (m_date)
        m_calendar->setSelectedDate(localDay(*m_date));
    m_set->setVisible(!m_date);
    m_dated->setVisible(m_date.has_value());
}

// Picking the day already held keeps m_date exactly as it is, including a time within the day: a
// stored noon is not moved to midnight.
void PurchaseDateField::choose(QDate day)
{
    if (!day.isValid())
        return;
    // Another day only: the field may echo the day it already shows.
    if (m_date && localDay(*m_date) == day)
        return;
    m_date = startOfDay(day);
    m_calendar->setSelectedDate(day);
    emit dateEdited(m_date);
}

void PurchaseDateField::toggleCalendar(QWidget* anchor)
{
    if (m_popup->isVisible()) {
        m_popup->hide();
        return;
    }
    // Asked again here because midnight may have passed since showDate() last set the limit.
    m_calendar->setMaximumDate(m_today());
    m_calendar->setSelectedDate(m_date ? localDay(*m_date) : m_today());
    // Must come before the placing below, which uses the popup's width and height.
    m_popup->adjustSize();
    // Above its button, as a popover with its arrow on the bottom edge.
    const QPoint top = anchor->mapToGlobal(QPoint(anchor->width() / 2, 0));
    // Centred on the button, kept within its window where the window is wide enough.
    const QRect window = anchor->window()->geometry();
    int x = top.x() - m_popup->width() / 2;
    // The right limit is applied first and the left one last, so the left edge wins in a narrow
    // window. In a window from 0 to 999, a 300 px popup centred on 980 would start at 830 and is
    // moved to 699; in one from 0 to 249 the limit of -51 becomes 0.
    x = std::max(std::min(x, window.right() - m_popup->width()), window.left());
    m_popup->move(x, top.y() - m_popup->height() - 4);
    m_popup->show();
}

// Uses the same time zone as localDay(), so a day stored here reads back as the same day.
Date PurchaseDateField::startOfDay(QDate day)
{
    return Date{double(day.startOfDay(QTimeZone::systemTimeZone()).toSecsSinceEpoch())};
}

QDate PurchaseDateField::localDay(Date date)
{
    // The invalid day equals no valid one, so choose() accepts whatever day is picked in place of
    // such a date.
    if (!date.showable())
        return {};
    // Rounded down and not towards zero, for times before 1970: half a millisecond before the
    // epoch becomes -1 ms, which in UTC is still 31 December 1969.
    const auto ms = qint64(std::floor(date.secondsSince1970 * 1000));
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::systemTimeZone()).date();
}
