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

    // Modes that refuse everyone, the owner included, so that a test refuses itself whoever runs
    // it: names can be listed but nothing about the items, or not even the names.
    void listableOnly(const std::string& relative) const { mode(relative, 0644); }
    void closed(const std::string& relative) const { mode(relative, 0000); }

    // Gives the owner back every folder below the root, so that a tree whose modes refuse its
    // owner can be removed.
    void reopen() const { reopen(m_root); }

private:
    static void reopen(const std::filesystem::path& folder)
    {
        struct stat info {};
        if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return;
        chmod(folder.c_str(), 0755);
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
             it.increment(ec))
            reopen(it->path());
    }

    void parentOf(const std::string& relative) const
    {
        const size_t slash = relative.rfind('/');
        if (slash != std::string::npos)
            folder(relative.substr(0, slash));
    }

    std::string m_root;
};
