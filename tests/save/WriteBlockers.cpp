#include "tests/save/WriteBlockers.h"

#include <QFile>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <QDir>
#include <windows.h>
#else
#include <csignal>
#include <sys/resource.h>
#endif

#include "tests/support/ImmutableFlag.h"

ReadOnlyFolder::ReadOnlyFolder(const QString& path)
    : m_path(path)
    , m_permissions(QFile::permissions(path))
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                                    | QFileDevice::ExeUser | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    m_works = refusesNewFiles();
    if (!m_works) {
        m_immutable = setImmutable(true);
        m_works = m_immutable && refusesNewFiles();
    }
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_immutable)
        setImmutable(false);
    QFile::setPermissions(m_path, m_permissions);
}

bool ReadOnlyFolder::refusesNewFiles() const
{
    QFile probe(m_path + QStringLiteral("/probe.tmp"));
    if (!probe.open(QIODevice::WriteOnly))
        return true;
    probe.close();
    probe.remove();
    return false;
}

namespace {

bool setImmutableFlag(const QString& path, bool on)
{
    return testutil::setImmutableFlag(QFile::encodeName(path).toStdString(), on);
}

} // namespace

bool ReadOnlyFolder::setImmutable(bool on) const
{
    return setImmutableFlag(m_path, on);
}

ImmutableFile::ImmutableFile(const QString& path)
    : m_path(path)
    , m_works(setImmutableFlag(path, true))
{
}

ImmutableFile::~ImmutableFile()
{
    if (m_works)
        setImmutableFlag(m_path, false);
}

#ifndef _WIN32
FileSizeLimit::FileSizeLimit(long long bytes)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    m_oldLimit = limit.rlim_cur;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    // Without this the process gets SIGXFSZ and ends instead of seeing the write fail.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    m_works = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    if (m_works && getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = static_cast<rlim_t>(m_oldLimit);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::signal(SIGXFSZ, m_oldHandler);
}
#else
FileSizeLimit::FileSizeLimit(long long) { }
FileSizeLimit::~FileSizeLimit() { }
#endif

#ifdef _WIN32
HeldOpen::HeldOpen(const QString& path, bool othersMayRead)
{
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const DWORD access = othersMayRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    HANDLE handle = CreateFileW(name.c_str(), access, othersMayRead ? FILE_SHARE_READ : 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE)
        m_handle = handle;
}

HeldOpen::~HeldOpen()
{
    if (m_handle)
        CloseHandle(m_handle);
}
#else
HeldOpen::HeldOpen(const QString&, bool) { }

HeldOpen::~HeldOpen() = default;
#endif
