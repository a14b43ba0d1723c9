#pragma once

#include "ui/window/OverviewParts.h"

#include <cstdint>
#include <optional>

class QLabel;

// One section of the overview while drive groups exist: its header over the section's cards or
// rows, which the overview places below the header (and leaves out while it is collapsed). The
// header shows the section's name in the title font.
class GroupSection : public TileBlock {
    Q_OBJECT
public:
    using SectionId = std::optional<int64_t>;

    explicit GroupSection(SectionId section, QWidget* parent = nullptr);

    SectionId section() const { return m_section; }
    void setTitle(const QString& title);
    QString title() const;
    void setCollapsed(bool collapsed) { m_collapsed = collapsed; }
    bool collapsed() const { return m_collapsed; }

    QLabel* header() const { return m_header; }
    // Where the drives begin below the header.
    int contentTop() const;
    // The section's height with `contentHeight` of drives below its header (none while collapsed).
    int heightFor(int contentHeight) const;

    static constexpr int spacing = 10;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SectionId m_section;
    QLabel* m_header;
    bool m_collapsed = false;
};
