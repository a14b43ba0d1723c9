#pragma once

#include "ui/kit/GlassIdSegments.h"

#include <QList>
#include <QString>

// The icon segmented control of the toolbar row (the layout pickers), its segments standing for ids.
class GlassSegmented : public GlassIdSegments {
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

private:
    QList<Item> m_items;
};
