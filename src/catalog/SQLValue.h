/*
 * Holds one of five storage kinds behind implicit constructors, so plain C++ values convert by
 * themselves, and hands the variant out through storage().
 */
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

// A value bound to a statement parameter: integer, real, text, blob or null.
// Texts are byte strings, bound as they are.
class SQLValue {
public:
    struct Null {
        friend bool operator==(Null, Null) { return true; }
    };
    using Storage = std::variant<Null, int64_t, double, std::string, QByteArray>;

    SQLValue()
        : m_value(Null{})
    {
    }
    SQLValue(std::nullopt_t)
        : m_value(Null{})
    {
    }
    SQLValue(int v)
        : m_value(int64_t(v))
    {
    }
    SQLValue(int64_t v)
        : m_value(v)
    {
    }
    SQLValue(bool v)
        : m_value(int64_t(v ? 1 : 0))
    {
    }
    SQLValue(double v)
        : m_value(v)
    {
    }
    SQLValue(std::string v)
        : m_value(std::move(v))
    {
    }
    // Without this overload a string literal would convert to bool and be stored as 1. The pointer
    // must not be null.
    SQLValue(const char* v)
        : m_value(std::string(v))
    {
    }
    SQLValue(QByteArray blob)
        : m_value(std::move(blob))
    {
    }
    // An empty optional becomes Null; a filled one goes through its own type's constructor, so an
    // optional holding true is stored as integer 1.
    template <typename T>
    SQLValue(const std::optional<T>& v)
        : SQLValue(v ? SQLValue(*v) : SQLValue())
    {
    }

    static SQLValue blob(QByteArray bytes) { return SQLValue(std::move(bytes)); }

    const Storage& storage() const { return m_value; }

private:
    Storage m_value;
};
