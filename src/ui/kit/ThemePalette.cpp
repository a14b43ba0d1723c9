/*
 * Holds the table of built-in colours, each entry written as light then dark, in one constant
 * object that is built on the first call and shared by reference afterwards.
 */
#include "ui/kit/ThemePalette.h"

const ThemePalette& ThemePalette::builtIn()
{
    // Designated initialisers must follow the order of the declarations, so a new role goes at the
    // same place in the struct and here.
    static const ThemePalette palette{
        .bg = {0xF6F6F7, 0x1C1C1E},
        .panel = {0xFFFFFF, 0x2B2B2E},
        .panelHi = {0xFAFAFB, 0x323235},
        .panelSelected = {0xE2E3E7, 0x1C1C1E},
        .line = {0xDDDDE0, 0x3B3B3F},
        .text = {0x161618, 0xDCDCDE},
        .dim = {0x6B6B70, 0x8D8D93},
        .track = {0xE3E3E6, 0x343437},
        .accent = {0x9CFF08, 0x9CFF08},
        .warning = {0x9A7000, 0xF2C94C},
        .online = {0x34B84A, 0x62D66E},
        .offline = {0x8C8C91, 0x6A6A70},
        .bar = {0x9CFF08, 0x9CFF08},
        .usageOK = {0x9CFF08, 0x9CFF08},
        .categories = {{0x9CFF08, 0x9CFF08},
                       {0x7BD406, 0x80D80A},
                       {0x5DAA04, 0x66B108},
                       {0x438003, 0x4E8C07},
                       {0x2D5802, 0x3A6A06},
                       {0x1C3801, 0x294C05}},
        .pie = {{0x9CFF08, 0x9CFF08}, {0x6CBE05, 0x6CBE05}, {0x3F7703, 0x4A8406}, {0xDDF7B8, 0x243A0C}},
    };
    return palette;
}
