#pragma once

#include "catalog/RawTextEnum.h"

#include <QString>

#include <optional>

enum class IconStyleCase {
    auto_,
    t7,
    t7Shield,
    t9,
    t5Evo,
    rugged,
    lacieMobile,
    sandiskSSD,
    sandiskPortable,
    myPassport,
    myBook,
    wdElements,
    wdBlack,
    seagate,
    seagateDesktop,
    canvio,
    gdrive,
    crucialX,
    kingstonXS,
    lexarSL,
    pocketSSD,
    sd,
    microSD,
    cf,
    cfast,
    cfexpress,
    xqd,
    p2,
};

// How a drive is drawn: `auto_` draws the standard picture of its kind, the others name product
// looks; the last seven are memory cards. Stored by its raw text ("auto" for `auto_`).
class IconStyle : public RawTextEnum<IconStyle, IconStyleCase, 28> {
public:
    using RawTextEnum::RawTextEnum;
    using enum IconStyleCase;
    static constexpr std::array<std::string_view, 28> rawTexts{
        "auto",       "t7",          "t7Shield",   "t9",        "t5Evo",          "rugged",
        "lacieMobile", "sandiskSSD", "sandiskPortable", "myPassport", "myBook",   "wdElements",
        "wdBlack",    "seagate",     "seagateDesktop", "canvio", "gdrive",        "crucialX",
        "kingstonXS", "lexarSL",     "pocketSSD",  "sd",        "microSD",        "cf",
        "cfast",      "cfexpress",   "xqd",        "p2"};

    QString displayName() const;

    // The short medium name that replaces "SSD" or "HDD" in a card's subtitle; drives have none.
    std::optional<QString> cardLabel() const;

    // The icon_style column of a drive row: anything that names no style draws as `auto_`.
    static IconStyle fromStoredText(std::string_view text) { return fromRawValue(text).value_or(auto_); }
};
