/*
 * Turns the cause of a refused eject into one translated sentence: three causes have fixed advice,
 * and the rest wraps the message carried by the refusal.
 */
#include "core/EjectRefusalText.h"

#include <QCoreApplication>

QString ejectRefusalReason(const EjectRefusal& refusal)
{
    // With no default here, compilers that check enum switches can report a cause added later;
    // until it has a case, it gets the general text below.
    switch (refusal.cause) {
    case EjectRefusal::Cause::busy:
        return QCoreApplication::translate("EjectRefusal", "Files or apps are still using the drive.");
    case EjectRefusal::Cause::noService:
        return QCoreApplication::translate(
            "EjectRefusal",
            "The system's disk service (UDisks) isn't available, so no app can eject the drive. Start "
            "the service, or unmount the drive as an administrator before unplugging it.");
    case EjectRefusal::Cause::notAuthorized:
        return QCoreApplication::translate(
            "EjectRefusal",
            "The system didn't allow your account to eject the drive. Ask an administrator for the "
            "right to eject drives.");
    case EjectRefusal::Cause::other:
        break;
    }
    return QCoreApplication::translate("EjectRefusal", "The system's disk service reported: %1").arg(refusal.message);
}
