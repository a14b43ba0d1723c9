// The question about thumbnails of drives no longer archived, for the screenshot program.

#include "ui/shots/Scene.h"

#include "ui/settings/WidgetUserPrompts.h"

#include "ui/kit/AlertDialog.h"

CK_SCENE(unused_thumbnails_alert)
{
    // Kept for the program's life, as the scenes' widgets are.
    AlertDialog* alert = WidgetUserPrompts::unusedThumbnailsAlert(12, 1'234'567'890).release();
    return alert;
}
