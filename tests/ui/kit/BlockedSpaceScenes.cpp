// The blocked-space note with its help open, for the screenshot program.

#include "ui/shots/Scene.h"

#include "ui/kit/BlockedSpaceNote.h"

#include <QVBoxLayout>

CK_SCENE(blocked_space_note)
{
    auto* window = new QWidget;
    window->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(20, 20, 20, 20);
    auto* note = new BlockedSpaceNote(1'000'000'001, 10.5);
    column->addWidget(note);
    column->addStretch(1);
    window->resize(560, 420);
    window->show();
    note->setShowsHelp(true);
    return window;
}
