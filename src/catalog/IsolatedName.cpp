#include "catalog/IsolatedName.h"

namespace {

constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

bool breaksLine(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The short name of an explicit direction control (embedding, override, isolate or their pop),
// or null for any other character.
const char* controlName(char16_t c)
{
    switch (c) {
    case 0x202A: return "LRE";
    case 0x202B: return "RLE";
    case 0x202C: return "PDF";
    case 0x202D: return "LRO";
    case 0x202E: return "RLO";
    case 0x2066: return "LRI";
    case 0x2067: return "RLI";
    case 0x2068: return "FSI";
    case 0x2069: return "PDI";
    default: return nullptr;
    }
}

} // namespace

QString isolatedName(const QString& name)
{
    QString text;
    text.reserve(name.size() + 4);
    text.append(QChar(firstStrongIsolate));
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (breaksLine(c)) {
            // CR LF is one break.
            if (c == u'\r' && i + 1 < name.size() && name.at(i + 1) == u'\n')
                ++i;
            text.append(QChar(0x21B5));
        } else if (const char* control = controlName(c)) {
            // Shown, not obeyed: obeyed, an override reorders the name's own letters into
            // another name ("gnp.exe" after a right-to-left override reads "exe.png").
            text.append(QChar(0x27E8)).append(QLatin1String(control)).append(QChar(0x27E9));
        } else {
            text.append(QChar(c));
        }
    }
    text.append(QChar(popDirectionalIsolate));
    return text;
}

QString isolatedName(const std::string& bytes)
{
    return isolatedName(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
}

QString quotedName(const QString& name)
{
    return QStringLiteral("“") + isolatedName(name) + QStringLiteral("”");
}

QString quotedName(const std::string& bytes)
{
    return QStringLiteral("“") + isolatedName(bytes) + QStringLiteral("”");
}
