#pragma once

#include "catalog/SharedItem.h"
#include "ui/kit/Motion.h"

#include <QAbstractButton>
#include <QWidget>

#include <vector>

class AppState;

// One line of text cut in the middle when it does not fit, keeping its start and its end. Plain
// text always: it is painted, never read as markup.
class MiddleElidedLine : public QWidget {
    Q_OBJECT
public:
    MiddleElidedLine(const QString& text, const QFont& font, QPalette::ColorRole role, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    // The text as it fits the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QPalette::ColorRole m_role;
};

// A small button for one copy of a shared item: the drive's colour dot and name. A click opens the
// drive at the copy, also when the drive has left the archive ("?").
class PlaceChip : public QAbstractButton {
    Q_OBJECT
public:
    PlaceChip(AppState& state, SharedItem::Place place, QWidget* parent = nullptr);

    const SharedItem::Place& place() const { return m_place; }
    // The drive's name as shown, "?" for a drive no longer in the archive.
    const QString& shownName() const { return m_name; }
    // The dot's colour; none draws it in the secondary colour.
    const std::optional<QColor>& dotColour() const { return m_dot; }
    // The tooltip before it is made safe for display: the name, " › " and the path.
    static QString help(const QString& driveName, const std::string& path);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reveal();

    AppState& m_state;
    SharedItem::Place m_place;
    QString m_name;
    std::optional<QColor> m_dot;
};

// One item found on several drives: its kind, name, size, item count and place, and a chip per
// drive that holds a copy.
class SharedRow : public QWidget {
    Q_OBJECT
public:
    SharedRow(AppState& state, SharedItem item, QWidget* parent = nullptr);

    const SharedItem& item() const { return m_item; }
    // "12 items · A › B", "top level".
    static QString subtitle(const SharedItem& item);
    MiddleElidedLine* nameLine() const { return m_name; }
    MiddleElidedLine* subtitleLine() const { return m_subtitle; }
    std::vector<PlaceChip*> chips() const;
    qreal hoverLevel() const { return m_hover.value(); }

    static constexpr qreal minimumSizeWidth = 72;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SharedItem m_item;
    MiddleElidedLine* m_name;
    MiddleElidedLine* m_subtitle;
    AnimatedReal m_hover;
};
