#include "app/UFileCatcher.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace m47 {

TFileCatcher::TFileCatcher(QDropEvent* drop)
    : m_drop(drop)
{
    if (const QMimeData* data = drop->mimeData())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                m_names << QDir::toNativeSeparators(url.toLocalFile());
}

TFileCatcher::~TFileCatcher()
{
    m_drop->acceptProposedAction();
}

bool TFileCatcher::bringsFiles(const QDropEvent* drop)
{
    const QMimeData* data = drop->mimeData();
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

} // namespace m47
