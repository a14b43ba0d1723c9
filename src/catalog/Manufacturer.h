/*
 * A fixed set of drive brands, each an enumerator in code and a text in storage, with `other` as
 * the catch-all.
 */
#pragma once

#include "catalog/RawTextEnum.h"

#include <QString>

enum class ManufacturerCase {
    adata,
    angelbird,
    crucial,
    gTechnology,
    intenso,
    kingston,
    kioxia,
    lacie,
    lexar,
    owc,
    panasonic,
    pny,
    prograde,
    samsung,
    sandisk,
    seagate,
    sony,
    toshiba,
    transcend,
    verbatim,
    westernDigital,
    other,
};

// The brand of a drive; stored by its raw text.
class Manufacturer : public RawTextEnum<Manufacturer, ManufacturerCase, 22> {
public:
    using RawTextEnum::RawTextEnum;
    using enum ManufacturerCase;
    // In the order of the enumerators: `gTechnology` has value 3 and its text stands at index 3. A
    // new brand needs both entries at the same place.
    static constexpr std::array<std::string_view, 22> rawTexts{
        "adata",   "angelbird", "crucial", "gTechnology", "intenso",  "kingston", "kioxia",   "lacie",
        "lexar",   "owc",       "panasonic", "pny",       "prograde", "samsung",  "sandisk",  "seagate",
        "sony",    "toshiba",   "transcend", "verbatim",  "westernDigital", "other"};

    // Brand names are never translated; only "Other" is.
    QString displayName() const;
};
