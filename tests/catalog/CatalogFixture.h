#pragma once

#include "catalog/Database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A catalog in a fresh temporary folder, plus direct access to its file for checks and setup
// that the catalog's own operations do not offer.
class CatalogFixture : public testing::Test {
protected:
    std::string folder() const { return m_dir.path().toStdString(); }
    std::string file() const { return folder() + "/catalog.sqlite"; }

    Database& openCatalog()
    {
        m_db.reset();
        m_db = Database::open(folder());
        return *m_db;
    }

    // A second connection to the catalog file.
    std::unique_ptr<Connection> raw() const { return std::make_unique<Connection>(file()); }

    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
};
