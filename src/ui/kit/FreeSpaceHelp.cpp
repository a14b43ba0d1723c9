/*
 * Stacks one wrapping label per text in a column, with the look of each chosen by its place in the
 * list. The texts come from a static function, so they can be read without making the widget.
 */
#include "ui/kit/FreeSpaceHelp.h"

#include "ui/kit/Fonts.h"

#include <QLabel>
#include <QVBoxLayout>

FreeSpaceHelp::FreeSpaceHelp(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QStringList shown = texts();
    for (int i = 0; i < shown.size(); ++i) {
        // Made without a parent: addWidget gives the label to this widget, which then deletes it.
        auto* label = new QLabel(shown[i]);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The title is told by its index, 0, and is the larger, heavier one; the paragraphs are
        // 11.5 pixels.
        label->setFont(i == 0 ? Theme::font(13, QFont::DemiBold) : Theme::font(11.5));
        // The first paragraph says what to do; the others explain, in the secondary colour.
        label->setForegroundRole(i < 2 ? QPalette::WindowText : QPalette::PlaceholderText);
        column->addWidget(label);
    }
    // Given more height than its texts need, it keeps them together at the top.
    column->addStretch(1);
}

// The order matters, since the constructor styles by position: a text put in front would become
// the title.
QStringList FreeSpaceHelp::texts()
{
    return {
        tr("How to free up this space"),
        tr("Files you delete from an external drive stay in a hidden trash folder on that drive. Empty the Trash "
           "while the drive is connected: this permanently erases those files and makes the space available again."),
        tr("Whatever is left after that is taken by hidden or system files, for example the Spotlight index or "
           "snapshots."),
        tr("Still blocked after emptying the Trash? With many small files, each one takes at least one block of the "
           "file system (on exFAT often 256 KB). Formatting with a smaller block size frees that space: copy "
           "everything off first."),
    };
}
