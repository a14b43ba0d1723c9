/*
 * Keeps a growable byte buffer directly on anonymous page mappings. Both appends go through
 * growFor, which picks the new capacity and leaves the mapping to reserve; shrinkToFit unmaps the
 * unused tail. The capacity stays a multiple of the page size, so it is also the exact length to
 * unmap.
 */
#include "catalog/MappedBytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Rounds up to whole pages: with 4096-byte pages, 1 gives 4096, 4096 stays and 0 stays 0.
std::size_t wholePages(std::size_t bytes)
{
    static const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

} // namespace

MappedBytes::~MappedBytes()
{
    if (m_data != nullptr)
        ::munmap(m_data, m_capacity);
}

MappedBytes::MappedBytes(MappedBytes&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_capacity(std::exchange(other.m_capacity, 0))
{
}

MappedBytes& MappedBytes::operator=(MappedBytes&& other) noexcept
{
    if (this != &other) {
        if (m_data != nullptr)
            ::munmap(m_data, m_capacity);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

void MappedBytes::reserve(std::size_t bytes)
{
    if (bytes <= m_capacity)
        return;
    const std::size_t capacity = wholePages(bytes);
    // The block may move here, so pointers taken from data() do not outlive a growth.
    void* moved = m_data == nullptr
        ? ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
        : ::mremap(m_data, m_capacity, capacity, MREMAP_MAYMOVE);
    // Checked before any member changes: a failed growth leaves the old bytes and capacity in
    // place.
    if (moved == MAP_FAILED)
        throw std::bad_alloc();
    m_data = static_cast<char*>(moved);
    m_capacity = capacity;
}

void MappedBytes::growFor(std::size_t extra)
{
    // Doubling spares small appends a remap each time: the first byte maps 64 KiB, the next growth
    // at least 128 KiB.
    if (m_size + extra > m_capacity)
        reserve(std::max({m_size + extra, 2 * m_capacity, std::size_t(64 * 1024)}));
}

void MappedBytes::append(std::string_view bytes)
{
    if (bytes.empty())
        return;
    growFor(bytes.size());
    std::memcpy(m_data + m_size, bytes.data(), bytes.size());
    m_size += bytes.size();
}

void MappedBytes::append(std::size_t count, char byte)
{
    if (count == 0)
        return;
    growFor(count);
    std::memset(m_data + m_size, byte, count);
    m_size += count;
}

void MappedBytes::shrinkToFit()
{
    const std::size_t capacity = wholePages(m_size);
    if (m_data == nullptr || capacity >= m_capacity)
        return;
    // With no bytes left the whole mapping goes, and the null pointer makes the next reserve map
    // afresh.
    if (capacity == 0) {
        ::munmap(m_data, m_capacity);
        m_data = nullptr;
    } else {
        // Shrinking a mapping never moves it; the pages past the end go back to the system.
        ::munmap(m_data + capacity, m_capacity - capacity);
    }
    m_capacity = capacity;
}
