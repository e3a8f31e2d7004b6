#pragma once

#include <QStringList>

class QDropEvent;

namespace m47 {

// The files of one drop on the main window. Made for that one drop: it gives the number of dropped
// files and their names (Unicode, in the platform's separators) and, when it goes, tells the source
// that the drop has been taken.
class TFileCatcher
{
public:
    explicit TFileCatcher(QDropEvent* drop);
    ~TFileCatcher();
    TFileCatcher(const TFileCatcher&) = delete;
    TFileCatcher& operator=(const TFileCatcher&) = delete;

    int count() const { return static_cast<int>(m_names.size()); }
    QString name(int i) const { return m_names.at(i); }

    // Whether a drag brings files the window can take.
    static bool bringsFiles(const QDropEvent* drop);

private:
    QDropEvent* m_drop;
    QStringList m_names;
};

} // namespace m47
