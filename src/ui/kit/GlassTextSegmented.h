#pragma once

#include "ui/kit/GlassSegmentRow.h"

// The two-state text segmented control of the toolbar row (the search scope): `off` first, then
// `on`. The caller owns the state: a click reports the chosen state (also the current one) and the
// caller's setSelection shows a state without reporting it.
class GlassTextSegmented : public GlassSegmentRow {
    Q_OBJECT
public:
    GlassTextSegmented(const QString& off, const QString& on, QWidget* parent = nullptr);

    bool selection() const { return m_selection; }
    void setSelection(bool on);

signals:
    void chosen(bool on);

protected:
    void segmentClicked(int index) override;

private:
    bool m_selection = false;
};
