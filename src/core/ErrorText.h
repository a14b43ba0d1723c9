#pragma once

#include "catalog/DBError.h"

#include <QString>

#include <exception>

// What the user is told of an error: a catalog error as "Database error: <message>", any other
// by its own text.
inline QString describeError(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const DBError*>(&e))
        return db->errorDescription();
    return QString::fromUtf8(e.what());
}
