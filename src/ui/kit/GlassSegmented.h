#pragma once

#include "ui/kit/GlassSegmentRow.h"

#include <QList>
#include <QString>

// The icon segmented control of the toolbar row (the layout pickers). The selection is the id of an
// item; the caller owns it: a click reports the chosen id (also the one already selected) and the
// caller's setSelection shows a selection without reporting it.
class GlassSegmented : public GlassSegmentRow {
    Q_OBJECT
public:
    struct Item {
        QString id; // what a click reports
        QString symbol; // the glyph's name
        QString label; // tooltip and accessible name
    };

    explicit GlassSegmented(const QList<Item>& items = {}, QWidget* parent = nullptr);

    const QList<Item>& items() const { return m_items; }
    void setItems(const QList<Item>& items);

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
