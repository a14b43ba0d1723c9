/*
 * Has libmount parse a mountinfo file and copies each file system it lists, in the table's order,
 * into plain entries that hold nothing of libmount's once the call returns.
 */
#include "platform/MountTable.h"

#include <libmount.h>
#include <sys/sysmacros.h>

#include <memory>

namespace {

struct TableDeleter {
    void operator()(libmnt_table* t) const { mnt_unref_table(t); }
};
struct IterDeleter {
    void operator()(libmnt_iter* i) const { mnt_free_iter(i); }
};

// A libmount getter may return null, from which a std::string must not be built; such a field
// becomes empty.
std::string text(const char* s) { return s ? std::string(s) : std::string(); }

} // namespace

std::vector<MountTableEntry> readMountTable(const std::string& mountinfoPath)
{
    std::vector<MountTableEntry> entries;
    std::unique_ptr<libmnt_table, TableDeleter> table(mnt_new_table());
    if (!table || mnt_table_parse_file(table.get(), mountinfoPath.c_str()) != 0)
        return entries;
    std::unique_ptr<libmnt_iter, IterDeleter> iter(mnt_new_iter(MNT_ITER_FORWARD));
    if (!iter)
        return entries;
    libmnt_fs* fs = nullptr;
    while (mnt_table_next_fs(table.get(), iter.get(), &fs) == 0) {
        MountTableEntry e;
        e.target = text(mnt_fs_get_target(fs));
        e.source = text(mnt_fs_get_source(fs));
        e.fsType = text(mnt_fs_get_fstype(fs));
        e.root = text(mnt_fs_get_root(fs));
        // One number packs both parts: 0x801 splits into major 8 and minor 1.
        const dev_t devno = mnt_fs_get_devno(fs);
        e.major = major(devno);
        e.minor = minor(devno);
        entries.push_back(std::move(e));
    }
    return entries;
}
