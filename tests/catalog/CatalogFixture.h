#pragma once

#include "CatalogRows.h"

#include "catalog/Database.h"
#include "volumes/MountedVolume.h"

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

    // A mounted volume as the probe would describe a plain USB SSD.
    static MountedVolume volume(const std::string& uuid, const std::string& name = "Disk")
    {
        MountedVolume v;
        v.url = "/media/user/" + name;
        v.uuid = uuid;
        v.name = name;
        v.capacity = 1000;
        v.available = 400;
        v.filesystem = "ext4";
        v.detectedKind = DriveKind::ssd;
        return v;
    }

    // Adds `count` file rows to a drive's snapshot directly, as a scan would have.
    void addEntries(int64_t driveId, int64_t snapshot, int64_t count) const
    {
        raw()->run("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<?) "
                   "INSERT INTO entries(drive_id, snapshot, name, is_dir) SELECT ?, ?, 'f'||x, 0 FROM n",
                   {count, driveId, snapshot});
    }

    int64_t count(const std::string& sql, const std::vector<SQLValue>& values = {}) const
    {
        return raw()->scalar(sql, values).value_or(-1);
    }

    std::string textOf(const std::string& sql, const std::vector<SQLValue>& values = {}) const
    {
        std::string text;
        raw()->query(sql, values, [&](const Row& row) { text = row.isNull(0) ? "NULL" : row.text(0); });
        return text;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
};

// A catalog with one indexed drive, "Photos", whose rows the test writes under its root.
class PhotosDriveFixture : public CatalogFixture {
protected:
    void SetUp() override
    {
        openCatalog();
        rows = std::make_unique<CatalogRows>(file());
        drive = rows->drive("Photos");
        root = rows->root(drive);
    }

    std::unique_ptr<CatalogRows> rows;
    int64_t drive = 0;
    int64_t root = 0;
};
