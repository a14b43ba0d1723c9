#pragma once

#include "ui/kit/GlassIdSegments.h"

#include <QList>
#include <QString>

// A text segmented control choosing one of several ids (a settings picker).
class GlassTextPicker : public GlassIdSegments {
    Q_OBJECT
public:
    struct Item {
        QString id; // what a click reports
        QString title; // the segment's text, also read by assistive technology
    };

    explicit GlassTextPicker(const QList<Item>& items, QWidget* parent = nullptr);

    const QList<Item>& items() const { return m_items; }

private:
    QList<Item> m_items;
};
