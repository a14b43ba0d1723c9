/*
 * Creates the shared notification object on first use, never deletes it, and supplies the
 * search-focus name.
 */
#include "ui/kit/NotificationCenter.h"

NotificationCenter& NotificationCenter::shared()
{
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

const QString& NotificationCenter::focusSearch()
{
    static const QString name = QStringLiteral("Cairnkeeper.focusSearch");
    return name;
}
