#pragma once

#include "platform/MimeGlobIndex.h"
#include "platform/TypeRegistry.h"

#include <bitset>
#include <shared_mutex>
#include <unordered_map>

// The type registry over the shared-mime-info database (QMimeDatabase), matching by file name
// only. A lookup in the database costs several microseconds, which a drive of a million files
// would feel, so answers are cached by the part of the name that decided them (see
// MimeGlobIndex): a cached answer is always the one the database would give.
class MimeTypeRegistry final : public TypeRegistry {
public:
    enum class Caching { on, off };

    explicit MimeTypeRegistry(Caching caching = Caching::on);
    ~MimeTypeRegistry() override;

    std::optional<std::string> identifierForFileName(std::string_view fileName) const override;
    bool isKnown(std::string_view identifier) const override;
    QString description(std::string_view identifier) const override;
    std::optional<std::string> preferredExtension(std::string_view identifier) const override;
    bool conformsTo(std::string_view identifier, BaseType base) const override;
    bool isRawImage(std::string_view identifier) const override;

private:
    struct TypeFacts {
        bool known = false;
        QString description;
        std::optional<std::string> preferredExtension;
        std::bitset<size_t(BaseType::compositeContent) + 1> bases;
        bool raw = false;
    };

    struct Hash {
        using is_transparent = void;
        size_t operator()(QStringView text) const noexcept { return qHash(text); }
        size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
    };
    using NameCache = std::unordered_map<QString, std::optional<std::string>, Hash, std::equal_to<>>;

    std::optional<std::string> matchedIdentifier(const QString& name) const;
    std::optional<std::string> databaseIdentifier(const QString& name) const;
    TypeFacts facts(std::string_view identifier) const;
    static TypeFacts readFacts(std::string_view identifier);

    const Caching m_caching;
    const MimeGlobIndex m_globs;

    mutable std::shared_mutex m_namesMutex;
    mutable NameCache m_byWholeName;
    mutable NameCache m_bySuffix;

    mutable std::shared_mutex m_factsMutex;
    // Facts never move once made (node-based map), so references to them stay valid.
    mutable std::unordered_map<std::string, TypeFacts, Hash, std::equal_to<>> m_facts;
};
