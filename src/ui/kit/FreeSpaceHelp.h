#pragma once

#include <QWidget>

// The help on freeing space that a drive reports as used but its index does not account for: a
// title and three paragraphs that wrap to the width given and never cut.
class FreeSpaceHelp : public QWidget {
    Q_OBJECT
public:
    explicit FreeSpaceHelp(QWidget* parent = nullptr);

    // The title, then the paragraphs, as shown.
    static QStringList texts();
};
