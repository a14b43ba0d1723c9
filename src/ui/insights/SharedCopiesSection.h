#pragma once

#include "catalog/SharedItem.h"

#include <QWidget>

#include <optional>
#include <vector>

class AppState;
class QLabel;
class QVBoxLayout;
class SectionHeader;
class SharedRow;
class TechButton;

// The statistics page's last section: the largest folders and files that exist on more than one
// drive, as the coordinator found them. A spinner until they are known, a panel when there are
// none, else the first eight on a card, all of them on request.
class SharedCopiesSection : public QWidget {
    Q_OBJECT
public:
    explicit SharedCopiesSection(AppState& state, bool showAll = false, QWidget* parent = nullptr);

    bool showAll() const { return m_showAll; }
    void setShowAll(bool showAll);

    SectionHeader* header() const { return m_header; }
    QLabel* description() const { return m_description; }
    // Null unless the list is being compared / empty / shown.
    QWidget* loading() const { return m_loading; }
    QWidget* emptyPanel() const { return m_empty; }
    QWidget* card() const { return m_card; }
    std::vector<SharedRow*> rows() const;
    // The hairline above each row of the card, null above the first.
    std::vector<QWidget*> hairlinesAbove() const;
    // Null below nine entries.
    TechButton* toggle() const { return m_toggle; }

    static constexpr int collapsedCount = 8;
    static constexpr qreal hairlineInset = 52;
    static constexpr qreal cardRadius = 14;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void place(QWidget* part, Qt::Alignment alignment = {});

    AppState& m_state;
    bool m_showAll;
    QVBoxLayout* m_column;
    SectionHeader* m_header;
    QLabel* m_description;
    QWidget* m_loading = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_card = nullptr;
    TechButton* m_toggle = nullptr;
};
