#pragma once

#include "catalog/RawTextEnum.h"

#include <QString>

enum class DriveKindCase { hdd, ssd };

// Spinning disk or solid state; stored by its raw text.
class DriveKind : public RawTextEnum<DriveKind, DriveKindCase, 2> {
public:
    using RawTextEnum::RawTextEnum;
    using enum DriveKindCase;
    static constexpr std::array<std::string_view, 2> rawTexts{"hdd", "ssd"};

    QString displayName() const;

    // The kind column of a drive row: only exactly "hdd" is a hard disk.
    static DriveKind fromStoredText(std::string_view text) { return text == "hdd" ? hdd : ssd; }
};
