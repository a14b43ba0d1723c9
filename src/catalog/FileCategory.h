#pragma once

#include "catalog/RawTextEnum.h"

#include <QString>

#include <string_view>

class TypeRegistry;

enum class FileCategoryCase { images, videos, audio, documents, archives, other };

// The six groups of files of the statistics, in the order of every list and chart.
class FileCategory : public RawTextEnum<FileCategory, FileCategoryCase, 6> {
public:
    using RawTextEnum::RawTextEnum;
    using enum FileCategoryCase;
    static constexpr std::array<std::string_view, 6> rawTexts{"images",    "videos",   "audio",
                                                             "documents", "archives", "other"};

    QString displayName() const;

    // The category of a file from its stored type identifier alone; never fails. The extension
    // sets come first (camera formats the type database files elsewhere), then conformance in
    // a fixed order: images, movies, video, audio before audiovisual content, archives, disk
    // images, documents.
    static FileCategory classify(std::string_view identifier);
    static FileCategory classify(std::string_view identifier, const TypeRegistry& registry);
};
