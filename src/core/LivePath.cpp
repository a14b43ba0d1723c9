/*
 * Builds path text from catalog names, checking each name before it is joined, so one bad name
 * voids the whole path. copyText goes through under, and under through relative, which makes the
 * same checks apply to mounted and unmounted volumes.
 */
#include "core/LivePath.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace LivePath {

bool isPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
        name.find('\0') == std::string_view::npos;
}

std::optional<std::string> relative(const std::vector<std::string>& components)
{
    std::string joined;
    for (const std::string& name : components) {
        if (!isPlainName(name))
            return std::nullopt;
        // Testing joined works as a test for the first name because isPlainName has already
        // refused empty names.
        if (!joined.empty())
            joined += '/';
        joined += name;
    }
    return joined;
}

std::optional<std::string> under(const std::string& base, const std::vector<std::string>& components)
{
    if (base.empty() || base.find('\0') != std::string::npos)
        return std::nullopt;
    std::optional<std::string> rel = relative(components);
    if (!rel)
        return std::nullopt;
    if (rel->empty())
        return base;
    // A base of "/" with "a" gives "/a", not "//a".
    return base.back() == '/' ? base + *rel : base + "/" + *rel;
}

std::optional<std::string> copyText(const std::optional<std::string>& mountPoint, const std::string& login,
                                    const std::string& volumeName, const std::vector<std::string>& components)
{
    if (mountPoint)
        return under(*mountPoint, components);
    // Both become single folder names below; an empty login, which loginName can return, ends
    // here.
    if (!isPlainName(login) || !isPlainName(volumeName))
        return std::nullopt;
    return under("/media/" + login + "/" + volumeName, components);
}

std::string loginName()
{
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name)
        return pw->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

} // namespace LivePath
