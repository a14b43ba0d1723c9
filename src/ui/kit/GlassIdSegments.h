#pragma once

#include "ui/kit/GlassSegmentRow.h"

#include <QString>
#include <QStringList>

#include <optional>

// A segmented control whose segments stand for ids. The caller owns the selection: a click
// reports the chosen id (also the one already selected) and the caller's setSelection shows a
// selection without reporting it.
class GlassIdSegments : public GlassSegmentRow {
    Q_OBJECT
public:
    QString selection() const { return m_selection; }
    // An id that matches no segment selects none: no pill, every segment dimmed.
    void setSelection(const QString& id);

signals:
    void chosen(const QString& id);

protected:
    explicit GlassIdSegments(QWidget* parent = nullptr) : GlassSegmentRow(parent) { }

    // Replaces the segments, one per id in order, keeping the selection by id.
    void setIdSegments(const QStringList& ids, const QList<GlassSegment*>& segments);
    void segmentClicked(int index) override;

private:
    std::optional<int> indexOf(const QString& id) const;

    QStringList m_ids;
    QString m_selection;
};
