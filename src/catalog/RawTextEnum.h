#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

// A closed enumeration whose cases carry a stable raw text, the text stored in the catalog and
// in the settings. `Self` derives from this and declares `enum Value` (cases in display order,
// numbered from 0) and `static constexpr std::array<std::string_view, N> rawTexts`.
template <typename Self, typename ValueType, std::size_t N>
class RawTextEnum {
public:
    using Value = ValueType;

    constexpr RawTextEnum(Value v)
        : m_value(v)
    {
    }
    constexpr operator Value() const { return m_value; }
    constexpr Value value() const { return m_value; }

    constexpr std::string_view rawValue() const { return Self::rawTexts[static_cast<std::size_t>(m_value)]; }

    // Exact, case-sensitive match of the whole text; anything else is no case.
    static constexpr std::optional<Self> fromRawValue(std::string_view text)
    {
        for (std::size_t i = 0; i < N; ++i) {
            if (Self::rawTexts[i] == text)
                return Self(static_cast<Value>(i));
        }
        return std::nullopt;
    }

    static constexpr std::array<Self, N> allCases()
    {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return std::array<Self, N>{Self(static_cast<Value>(I))...};
        }(std::make_index_sequence<N>{});
    }

    friend constexpr bool operator==(Self a, Self b) { return a.m_value == b.m_value; }
    friend constexpr bool operator==(Self a, Value b) { return a.m_value == b; }

private:
    Value m_value;
};

// Enumerations hash by their raw text.
template <typename E>
    requires requires(E e) { e.rawValue(); E::allCases(); }
struct std::hash<E> {
    std::size_t operator()(E e) const noexcept { return std::hash<std::string_view>()(e.rawValue()); }
};
