#pragma once

#include "support/CoordinatorHarness.h"

#include <map>
#include <string>
#include <vector>

// A coordinator over drives and groups named by single letters, so a list reads as a word:
// "PRSQT" is an order of drives, "-BC" their groups ('-' for the main section).
class LetteredDrives : public CoordinatorFixture {
protected:
    // Adds one drive per letter, listed in that order (the catalog orders equal positions by name).
    void addDrives(const std::string& letters)
    {
        for (const char letter : letters) {
            const std::string name(1, letter);
            m_ids[letter] = m_db->addDrive(volume(name, name), std::nullopt, std::nullopt);
        }
    }
    int64_t addGroup(char letter)
    {
        const int64_t id = m_db->createGroup(std::string(1, letter));
        m_groupLetters[id] = letter;
        return id;
    }
    int64_t id(char letter) const { return m_ids.at(letter); }
    std::vector<int64_t> ids(const std::string& letters) const
    {
        std::vector<int64_t> list;
        for (const char letter : letters)
            list.push_back(id(letter));
        return list;
    }
    // Puts the lettered drives into the group lettered `group` ('-': the main section).
    void group(const std::string& letters, char group)
    {
        for (const char letter : letters)
            m_db->setGroup(id(letter), groupId(group));
    }
    std::optional<int64_t> groupId(char letter) const
    {
        for (const auto& [groupId, groupLetter] : m_groupLetters) {
            if (groupLetter == letter)
                return groupId;
        }
        return std::nullopt;
    }

    static std::string order(const std::vector<Drive>& drives)
    {
        std::string letters;
        for (const Drive& d : drives)
            letters += d.name;
        return letters;
    }
    std::string groupsOf(const std::vector<Drive>& drives) const
    {
        std::string letters;
        for (const Drive& d : drives)
            letters += d.groupId ? m_groupLetters.at(*d.groupId) : '-';
        return letters;
    }
    // What the coordinator shows, and what the catalog holds.
    std::string shownOrder() const { return order(m_state->drives()); }
    std::string shownGroups() const { return groupsOf(m_state->drives()); }
    std::string storedOrder() const { return order(m_db->drives()); }
    std::string storedGroups() const { return groupsOf(m_db->drives()); }

    // Runs SQL on the catalog file itself.
    void exec(const std::string& sql)
    {
        m_db->sync([&] { m_db->connection().exec(sql); });
    }
    // Makes the catalog refuse the statement, as a full disk would: "Database error: refused".
    void refuse(const std::string& when)
    {
        exec("CREATE TRIGGER refuse BEFORE " + when + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    // From here on, every change of a drive's group or position is written down in `writes`.
    void countWrites()
    {
        exec("CREATE TABLE writes(what TEXT)");
        exec("CREATE TRIGGER group_written AFTER UPDATE OF group_id ON drives "
             "BEGIN INSERT INTO writes VALUES('group'); END");
        exec("CREATE TRIGGER sort_written AFTER UPDATE OF sort_index ON drives "
             "BEGIN INSERT INTO writes VALUES('sort'); END");
    }
    int64_t writes(const std::string& what)
    {
        return m_db->sync(
            [&] { return m_db->connection().scalar("SELECT COUNT(*) FROM writes WHERE what=?", {what}).value_or(0); });
    }
    int64_t stored(const std::string& sql)
    {
        return m_db->sync([&] { return m_db->connection().scalar(sql).value_or(-1); });
    }

    std::map<char, int64_t> m_ids;
    std::map<int64_t, char> m_groupLetters;
};
