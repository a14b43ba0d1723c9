#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

// Builds a folder tree for a test below `root`; paths are relative and may hold any bytes.
// Missing parent folders are made on the way.
class FileTree {
public:
    explicit FileTree(std::string root)
        : m_root(std::move(root))
    {
        std::filesystem::create_directories(m_root);
    }

    const std::string& root() const { return m_root; }
    std::string path(const std::string& relative) const { return m_root + "/" + relative; }

    void folder(const std::string& relative) const { std::filesystem::create_directories(path(relative)); }

    void file(const std::string& relative, size_t size = 0) const
    {
        parentOf(relative);
        std::ofstream out(path(relative), std::ios::binary);
        out << std::string(size, 'x');
        ASSERT_TRUE(out.good()) << relative;
    }

    void link(const std::string& relative, const std::string& target) const
    {
        parentOf(relative);
        ASSERT_EQ(symlink(target.c_str(), path(relative).c_str()), 0) << relative;
    }

    void fifo(const std::string& relative) const
    {
        parentOf(relative);
        ASSERT_EQ(mkfifo(path(relative).c_str(), 0644), 0) << relative;
    }

    void mode(const std::string& relative, mode_t mode) const
    {
        ASSERT_EQ(chmod(path(relative).c_str(), mode), 0) << relative;
    }

private:
    void parentOf(const std::string& relative) const
    {
        const size_t slash = relative.rfind('/');
        if (slash != std::string::npos)
            folder(relative.substr(0, slash));
    }

    std::string m_root;
};
