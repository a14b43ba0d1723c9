#pragma once

#include <cstddef>
#include <functional>
#include <optional>

// Folds the hashes of a record's fields into one. An absent optional hashes apart from every
// present value.
class HashCombine {
public:
    template <typename T>
    HashCombine& add(const T& value)
    {
        mix(std::hash<T>()(value));
        return *this;
    }

    template <typename T>
    HashCombine& add(const std::optional<T>& value)
    {
        mix(value ? 1 : 0);
        if (value)
            add(*value);
        return *this;
    }

    std::size_t result() const { return m_seed; }

private:
    void mix(std::size_t h) { m_seed ^= h + 0x9e3779b97f4a7c15ULL + (m_seed << 6) + (m_seed >> 2); }
    std::size_t m_seed = 0;
};
