#pragma once

#include <QVariant>

// A value of the desktop portal's settings without the variants the portal puts around it (Read
// answers a variant inside a variant, the change signal one variant).
QVariant unwrapPortalValue(const QVariant& value);
