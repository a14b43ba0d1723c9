#pragma once

#include "catalog/Date.h"

#include <QAbstractButton>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCalendarWidget;
class QDateEdit;
class QFrame;
class TechButton;

// A small symbol button without a bezel: the glyph in the text colour, or dimmed.
class BareGlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    BareGlyphButton(const QString& glyph, const QString& help, bool dim, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_glyph;
    bool m_dim;
};

// The purchase date of a drive: "Set Date…" while there is none, else a day field ("dd.MM.yyyy"
// in every locale), a button that opens a calendar above it and one that removes the date. Days
// after today can neither be typed nor picked. A date set here is the start of the chosen local
// day; a date given with setDate stays exactly as given until a person changes it.
class PurchaseDateField : public QWidget {
    Q_OBJECT
public:
    // `today` is asked whenever the latest allowed day matters.
    explicit PurchaseDateField(std::function<QDate()> today, QWidget* parent = nullptr);

    const std::optional<Date>& date() const { return m_date; }
    // Shows a date without reporting it.
    void setDate(const std::optional<Date>& date);

    TechButton* setButton() const { return m_set; }
    QDateEdit* dayField() const { return m_field; }
    BareGlyphButton* calendarButton() const { return m_calendarButton; }
    BareGlyphButton* removeButton() const { return m_remove; }
    QCalendarWidget* calendar() const { return m_calendar; }
    bool calendarShown() const;

    // The start of a local day, and the local day a date falls on.
    static Date startOfDay(QDate day);
    static QDate localDay(Date date);

signals:
    // A person set, changed or removed the date.
    void dateEdited(const std::optional<Date>& date);

private:
    void showDate();
    void choose(QDate day);
    void toggleCalendar(QWidget* anchor);

    std::function<QDate()> m_today;
    std::optional<Date> m_date;
    TechButton* m_set;
    QWidget* m_dated;
    QDateEdit* m_field;
    BareGlyphButton* m_calendarButton;
    BareGlyphButton* m_remove;
    QFrame* m_popup;
    QCalendarWidget* m_calendar;
};
