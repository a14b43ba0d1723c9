#pragma once

#include "platform/EjectRefusal.h"

#include <QString>

// Why an eject was refused, in words a person can act on: the alert after a refusal and the
// message after a failed forced eject both give it.
QString ejectRefusalReason(const EjectRefusal& refusal);
