#include "JobPaths.h"

#include "Codepage.h"
#include "Hesap.h"

#include <algorithm>

namespace m47 {

namespace {

bool isFieldSeparator(char32_t c)
{
    return c < 0x80 && core::isSeparator(static_cast<char>(c));
}

// Index of the last "\" or "/", or -1.
qsizetype lastSeparator(const QString& path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

} // namespace

QString jobNameOf(const QString& path)
{
    std::u32string rest = path.mid(lastSeparator(path) + 1).toStdU32String();
    std::replace(rest.begin(), rest.end(), U'.', U' ');
    const auto begin = std::find_if_not(rest.begin(), rest.end(), isFieldSeparator);
    const auto end = std::find_if(begin, rest.end(), isFieldSeparator);
    std::u32string name(begin, end);
    if (name.empty())
        return QStringLiteral("0");
    for (char32_t& c : name)
        if (c >= U'a' && c <= U'z')
            c = c - U'a' + U'A';
    constexpr std::size_t kLongest = 8;
    if (name.size() > kLongest)
        name.erase(0, name.size() - kLongest);
    return QString::fromStdU32String(name);
}

JobPaths jobPathsOf(const QString& chosen)
{
    const QString name = jobNameOf(chosen);
    const QString stem = chosen.left(lastSeparator(chosen) + 1) + name;
    return {stem + QStringLiteral(".DAT"), stem + QStringLiteral(".INX"), core::utf8ToCp1254(name.toStdString())};
}

} // namespace m47
