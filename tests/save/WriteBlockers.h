#pragma once

#include <QFileDevice>
#include <QString>

// Makes a folder refuse new entries (and so new files, backups and renames into it) for the life of
// the object, then gives it back its old state.
//
// Permissions do this for an ordinary user. They do not stop root, who is how CI runs the tests:
// there the folder gets the file system's immutable flag instead (Linux, with CAP_LINUX_IMMUTABLE on
// a file system that has the flag). Either way a probe file checks that the folder really refuses
// writes; works() is false when nothing could make it so, and the caller skips.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString& path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool works() const { return m_works; }

private:
    bool refusesNewFiles() const;
    bool setImmutable(bool on) const;

    QString m_path;
    QFileDevice::Permissions m_permissions;
    bool m_immutable = false;
    bool m_works = false;
};

// Makes a file refuse to be changed, renamed or replaced for the life of the object, with the file
// system's immutable flag (Linux, as root on a file system that has it); works() is false where that
// is not possible and the caller skips.
class ImmutableFile
{
public:
    explicit ImmutableFile(const QString& path);
    ~ImmutableFile();
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    bool works() const { return m_works; }

private:
    QString m_path;
    bool m_works = false;
};

// Caps the size of files this process writes for the life of the object, so that a write of more
// than `bytes` fails part-way, as on a full disk; root is capped too. POSIX only: works() is false
// elsewhere and the caller skips.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool works() const { return m_works; }

private:
    bool m_works = false;
    unsigned long long m_oldLimit = 0;
    void (*m_oldHandler)(int) = nullptr;
};

// Holds a file open as another program would for the life of the object: exclusively, or letting
// others read it (as an editor or a spreadsheet does). On Windows such a file cannot be replaced
// while it is open. Windows only: works() is false elsewhere and the caller skips.
class HeldOpen
{
public:
    HeldOpen(const QString& path, bool othersMayRead);
    ~HeldOpen();
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

    bool works() const { return m_handle != nullptr; }

private:
    void* m_handle = nullptr;
};
