/*
 * Answers questions about types from two maps that a test fills through add and mapExtension. A
 * file name is first turned into an identifier; the other queries then look that identifier up
 * among the added types. The maps are not checked against each other, so an extension may lead to
 * an identifier that was never added, which has an empty description and conforms to nothing.
 */
#pragma once

#include "platform/TypeRegistry.h"

#include <map>
#include <set>
#include <string>

// A registry with made-up types, for what the shared-mime-info database does not have: types
// with an upper-case preferred extension, an empty description, unusual conformance.
// Extensions map to identifiers; other names get the dynamic identifier of their extension.
class FakeTypeRegistry : public TypeRegistry {
public:
    struct Type {
        std::string identifier;
        QString description;
        std::optional<std::string> preferredExtension;
        std::set<BaseType> bases;
        bool raw = false;
    };

    // Adding an identifier again replaces its whole earlier entry; extensions mapped to it stay.
    void add(Type type) { m_types[type.identifier] = std::move(type); }
    void mapExtension(std::string extension, std::string identifier)
    {
        m_byExtension[std::move(extension)] = std::move(identifier);
    }

    std::optional<std::string> identifierForFileName(std::string_view fileName) const override
    {
        // Only the last extension counts, in its exact case: "a.tar.gz" looks up "gz", and "A.JPG"
        // does not find "jpg". A sole leading dot, as in ".jpg", starts no mapped extension.
        const size_t dot = fileName.rfind('.');
        if (dot != std::string_view::npos && dot > 0) {
            if (auto it = m_byExtension.find(std::string(fileName.substr(dot + 1))); it != m_byExtension.end())
                return it->second;
        }
        return dynamicIdentifierForFileName(fileName);
    }
    bool isKnown(std::string_view identifier) const override
    {
        return find(identifier) || dynamicExtension(identifier) || identifier == volumeIdentifier;
    }
    QString description(std::string_view identifier) const override
    {
        const Type* type = find(identifier);
        return type ? type->description : QString();
    }
    std::optional<std::string> preferredExtension(std::string_view identifier) const override
    {
        // An added type decides even when it has no preferred extension; the dynamic one is not
        // tried then.
        if (const Type* type = find(identifier))
            return type->preferredExtension;
        if (auto extension = dynamicExtension(identifier))
            return std::string(*extension);
        return std::nullopt;
    }
    bool conformsTo(std::string_view identifier, BaseType base) const override
    {
        const Type* type = find(identifier);
        return type && type->bases.contains(base);
    }
    bool isRawImage(std::string_view identifier) const override
    {
        const Type* type = find(identifier);
        return type && type->raw;
    }

private:
    const Type* find(std::string_view identifier) const
    {
        auto it = m_types.find(std::string(identifier));
        return it == m_types.end() ? nullptr : &it->second;
    }

    std::map<std::string, Type> m_types;
    std::map<std::string, std::string> m_byExtension;
};
