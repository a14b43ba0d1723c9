#include "catalog/IsolatedName.h"

namespace {

constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

bool opensIsolate(char16_t c)
{
    return c == 0x2066 || c == 0x2067 || c == firstStrongIsolate; // LRI, RLI, FSI
}

bool breaksLine(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

} // namespace

QString isolatedName(const QString& name)
{
    QString text;
    text.reserve(name.size() + 4);
    text.append(QChar(firstStrongIsolate));
    int open = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (breaksLine(c)) {
            // CR LF is one break.
            if (c == u'\r' && i + 1 < name.size() && name.at(i + 1) == u'\n')
                ++i;
            text.append(QChar(0x21B5));
        } else if (opensIsolate(c)) {
            ++open;
            text.append(QChar(c));
        } else if (c == popDirectionalIsolate) {
            // A closer without its opener would end our isolate and free what follows.
            if (open > 0) {
                --open;
                text.append(QChar(c));
            }
        } else {
            text.append(QChar(c));
        }
    }
    // Our closer must close our isolate, not one the name left open.
    for (; open > 0; --open)
        text.append(QChar(popDirectionalIsolate));
    // Embeddings and overrides the name opened end at the isolate's closer.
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
