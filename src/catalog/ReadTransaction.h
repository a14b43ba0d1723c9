#pragma once

#include "catalog/Connection.h"

// One read transaction on a connection for as long as it lives: every statement within reads the
// same committed state of the catalog. Ended however the reading ends.
struct ReadTransaction {
    Connection& c;
    explicit ReadTransaction(Connection& connection)
        : c(connection)
    {
        c.exec("BEGIN");
    }
    ~ReadTransaction()
    {
        try {
            c.exec("COMMIT");
        } catch (...) {
            try {
                c.exec("ROLLBACK");
            } catch (...) {
            }
        }
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;
};
