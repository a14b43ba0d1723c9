#include "ProbeFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

FixtureTree::FixtureTree()
{
    EXPECT_TRUE(m_dir.isValid());
}

std::string FixtureTree::path() const
{
    return m_dir.path().toStdString();
}

void FixtureTree::write(const std::string& relative, const std::string& content) const
{
    const fs::path file = fs::path(path()) / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

void FixtureTree::link(const std::string& relative, const std::string& target) const
{
    const fs::path file = fs::path(path()) / relative;
    fs::create_directories(file.parent_path());
    // Throws when the link already exists, so a device can be added only once per tree.
    fs::create_symlink(target, file);
}

void FixtureTree::blockDevice(const std::string& devicePath, unsigned major, unsigned minor, bool partition) const
{
    const std::string name = fs::path(devicePath).filename().string();
    const std::string devno = std::to_string(major) + ":" + std::to_string(minor);
    write("sys/devices/" + devicePath + "/dev", devno + "\n");
    if (partition)
        write("sys/devices/" + devicePath + "/partition", "1\n");
    // The target is resolved from the link's own folder: ../../ leads from sys/class/block to the
    // fixture's sys, not to the machine's.
    link("sys/class/block/" + name, "../../devices/" + devicePath);
    link("sys/dev/block/" + devno, "../../devices/" + devicePath);
}

void FixtureTree::attributes(const std::string& devicePath, const std::map<std::string, std::string>& values) const
{
    for (const auto& [name, value] : values)
        write("sys/devices/" + devicePath + "/" + name, value);
}

void FixtureTree::udev(unsigned major, unsigned minor, const std::map<std::string, std::string>& properties) const
{
    std::string record = "S:disk/by-id/fixture\nI:1234\n";
    for (const auto& [key, value] : properties)
        record += "E:" + key + "=" + value + "\n";
    write("run/udev/data/b" + std::to_string(major) + ":" + std::to_string(minor), record);
}

void FixtureTree::mountinfo(const std::string& line)
{
    m_mountinfo += line + "\n";
    // write() truncates the file, so the whole table is kept in m_mountinfo and written again.
    write("proc/self/mountinfo", m_mountinfo);
}

std::string rotationRatePage(unsigned rate)
{
    std::string page(64, '\0');
    page[1] = '\xb1';
    page[3] = '\x3c';
    // The rate is stored with its high byte first: 7200 is 0x1c20 and gives 0x1c, then 0x20. Bits
    // above the lower 16 are lost.
    page[4] = static_cast<char>(rate >> 8);
    page[5] = static_cast<char>(rate & 0xff);
    return page;
}
