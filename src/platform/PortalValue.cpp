#include "platform/PortalValue.h"

#include <QDBusArgument>
#include <QDBusVariant>

QVariant unwrapPortalValue(const QVariant& value)
{
    QVariant v = value;
    for (int depth = 0; depth < 4; ++depth) {
        if (v.userType() == qMetaTypeId<QDBusVariant>())
            v = v.value<QDBusVariant>().variant();
        else if (v.userType() == qMetaTypeId<QDBusArgument>())
            v = qdbus_cast<QDBusVariant>(v.value<QDBusArgument>()).variant();
        else
            break;
    }
    return v;
}
