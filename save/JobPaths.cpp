#include "save/JobPaths.h"

#include "base/Codepage.h"
#include "core/JobFormat.h"

#include <algorithm>

namespace m47 {

namespace {

// Index of the last "\" or "/", or -1.
qsizetype lastSeparator(const QString& path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

} // namespace

QString jobNameOf(const QString& path)
{
    return QString::fromStdString(core::JobNameUtf8(path.toStdString()));
}

JobPaths jobPathsOf(const QString& chosen)
{
    const QString name = jobNameOf(chosen);
    const QString stem = chosen.left(lastSeparator(chosen) + 1) + name;
    return {stem + QStringLiteral(".DAT"), stem + QStringLiteral(".INX"), core::utf8ToCp1254(name.toStdString())};
}

} // namespace m47
