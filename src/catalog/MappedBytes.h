#pragma once

#include <cstddef>
#include <string_view>

// A growing run of bytes in an anonymous mapping of its own. Growing moves the mapping's pages
// (mremap) instead of copying them, and shrinking hands the tail back in place, so a buffer of
// hundreds of megabytes never exists twice, as it does for a moment in a doubling std::string
// at every growth and again at shrink_to_fit. Pages never written are never resident.
class MappedBytes {
public:
    MappedBytes() = default;
    ~MappedBytes();
    MappedBytes(MappedBytes&& other) noexcept;
    MappedBytes& operator=(MappedBytes&& other) noexcept;
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;

    // Throws std::bad_alloc when the system gives no room.
    void reserve(std::size_t bytes);
    void append(std::string_view bytes);
    void append(std::size_t count, char byte);
    void push_back(char byte) { append(1, byte); }
    // Gives back the whole pages past the end.
    void shrinkToFit();

    const char* data() const { return m_data != nullptr ? m_data : ""; }
    std::size_t size() const { return m_size; }
    // Bytes mapped (whole pages), of which only those written are resident.
    std::size_t capacity() const { return m_capacity; }

private:
    void growFor(std::size_t extra);

    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
