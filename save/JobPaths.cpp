#include "save/JobPaths.h"

#include "base/Codepage.h"
#include "core/FileKinds.h"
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
    const core::OutputKind& job = *core::outputKindsFor(core::Product::Job, 0).front();
    return {stem + QLatin1String(job.extension.data(), static_cast<qsizetype>(job.extension.size())),
            stem + QLatin1String(job.companion.data(), static_cast<qsizetype>(job.companion.size())),
            core::utf8ToCp1254(name.toStdString())};
}

} // namespace m47
