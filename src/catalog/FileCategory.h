#pragma once

#include "catalog/RawTextEnum.h"

#include <QString>

enum class FileCategoryCase { images, videos, audio, documents, archives, other };

// The six groups of files of the statistics, in the order of every list and chart.
class FileCategory : public RawTextEnum<FileCategory, FileCategoryCase, 6> {
public:
    using RawTextEnum::RawTextEnum;
    using enum FileCategoryCase;
    static constexpr std::array<std::string_view, 6> rawTexts{"images",    "videos",   "audio",
                                                             "documents", "archives", "other"};

    QString displayName() const;
};
