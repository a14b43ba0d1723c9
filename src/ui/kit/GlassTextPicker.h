#pragma once

#include "ui/kit/GlassSegmentRow.h"

#include <QList>
#include <QString>

#include <optional>

// A text segmented control choosing one of several ids (a settings picker). The caller owns the
// selection: a click reports the chosen id (also the one already selected) and the caller's
// setSelection shows a selection without reporting it.
class GlassTextPicker : public GlassSegmentRow {
    Q_OBJECT
public:
    struct Item {
        QString id; // what a click reports
        QString title; // the segment's text, also read by assistive technology
    };

    explicit GlassTextPicker(const QList<Item>& items, QWidget* parent = nullptr);

    const QList<Item>& items() const { return m_items; }
    QString selection() const { return m_selection; }
    // An id that matches no item selects none: no pill, every segment dimmed.
    void setSelection(const QString& id);

signals:
    void chosen(const QString& id);

protected:
    void segmentClicked(int index) override;

private:
    std::optional<int> indexOf(const QString& id) const;

    QList<Item> m_items;
    QString m_selection;
};
