#pragma once

#include <QLocalServer>
#include <QString>

namespace m47 {

class UiSeam;

// Keeps a second copy of the program from starting for the same user: the first copy holds a local
// server of a per-user name, a later copy finds it answering.
class SingleInstance
{
public:
    explicit SingleInstance(QString name);

    // True when this process now holds the name. A name left behind by a copy that crashed is
    // cleaned up and taken over.
    bool acquire();

    // "M47Format" and a key of the user's home folder.
    static QString defaultName();

private:
    QString m_name;
    QLocalServer m_server;
};

// Takes the name for this process, or tells the user "Program çalışıyor!" when another copy holds
// it and gives false.
bool startAsOnlyInstance(SingleInstance& instance, UiSeam& ui);

} // namespace m47
