#include "catalog/Database.h"

#include <algorithm>

void Database::holdWritesForCheck()
{
    std::lock_guard lock(m_healthMutex);
    if (m_health != Health::damaged)
        m_health = Health::checking;
}

bool Database::checkCatalog(std::stop_token stop)
{
    bool sound = false;
    std::optional<DBError> found;
    try {
        const std::unique_ptr<Connection> conn = openCatalogFile(file(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
        conn->onDamage([this](const DBError& error) { markDamaged(error); });
        sqlite3* handle = conn->handle();
        const std::stop_callback interrupt(stop, [handle] { sqlite3_interrupt(handle); });
        // The quick check reads every page and checks the b-trees, without matching the indexes
        // to their tables: a fraction of the full check's time. It stops at the first fault.
        std::string verdict;
        conn->query("PRAGMA quick_check(1)", {}, [&](const Row& row) {
            if (verdict.empty())
                verdict = row.text(0);
        });
        if (verdict == "ok") {
            sound = true;
        } else if (!verdict.empty()) {
            std::replace(verdict.begin(), verdict.end(), '\n', ' ');
            found = DBError(verdict, SQLITE_CORRUPT, file(), "catalog file");
        }
    } catch (const std::exception&) {
        // Damage met by the check was marked on the way; anything else (stopped, the file gone)
        // leaves the catalog unchecked, and the writes go ahead.
    }
    if (found)
        markDamaged(*found);
    {
        std::lock_guard lock(m_healthMutex);
        if (m_health == Health::checking)
            m_health = sound ? Health::sound : Health::unchecked;
    }
    m_healthChanged.notify_all();
    return sound;
}

bool Database::isBeingChecked() const
{
    std::lock_guard lock(m_healthMutex);
    return m_health == Health::checking;
}

void Database::waitForCheck() const
{
    std::unique_lock lock(m_healthMutex);
    m_healthChanged.wait(lock, [&] { return m_health != Health::checking; });
}

std::optional<DBError> Database::damage() const
{
    std::lock_guard lock(m_healthMutex);
    return m_damage;
}

void Database::setDamageListener(DamageListener listener)
{
    std::lock_guard lock(m_healthMutex);
    m_damageListener = std::move(listener);
}

void Database::markDamaged(const DBError& error)
{
    DamageListener listener;
    {
        std::lock_guard lock(m_healthMutex);
        if (m_damage)
            return;
        m_damage = error;
        m_health = Health::damaged;
        listener = m_damageListener;
    }
    m_healthChanged.notify_all();
    if (m_checkpointer)
        m_checkpointer->stop();
    if (listener)
        listener(error);
}

void Database::admitWrite()
{
    std::unique_lock lock(m_healthMutex);
    m_healthChanged.wait(lock, [&] { return m_health != Health::checking; });
    if (m_damage)
        throw *m_damage;
}
