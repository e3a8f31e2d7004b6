#include "app/SingleInstance.h"

#include "app/Texts.h"
#include "ui/UiSeam.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

namespace m47 {

namespace {

constexpr int ConnectTimeoutMs = 500;

bool someoneAnswers(const QString& name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    return socket.waitForConnected(ConnectTimeoutMs);
}

} // namespace

SingleInstance::SingleInstance(QString name)
    : m_name(std::move(name))
{
    // A later copy only knocks; nothing is read from it.
    QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection())
            socket->deleteLater();
    });
}

bool SingleInstance::acquire()
{
    if (someoneAnswers(m_name))
        return false;
    QLocalServer::removeServer(m_name);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server.listen(m_name))
        return true;
    // Another copy may have taken the name in between; if nobody answers either, run all the same.
    return !someoneAnswers(m_name);
}

QString SingleInstance::defaultName()
{
    const QByteArray home = QDir::homePath().toUtf8();
    const QByteArray key = QCryptographicHash::hash(home, QCryptographicHash::Sha1).toHex().left(16);
    return texts::AppTitle + QLatin1Char('-') + QString::fromLatin1(key);
}

bool startAsOnlyInstance(SingleInstance& instance, UiSeam& ui)
{
    if (instance.acquire())
        return true;
    ui.ShowBox(texts::AlreadyRunning, texts::WarningCaption, BoxStyle::OkWarning);
    return false;
}

} // namespace m47
