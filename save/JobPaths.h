#pragma once

#include <QString>

#include <string>

// Where a job file pair goes when the user saves a job under a chosen name.
namespace m47 {

// The job name of a path, on Unicode text: dots become spaces, the folders go (both "\" and "/"
// end a folder), the first field of the rest ("0" when there is none), a to z in capitals, its
// last 8 characters. Every other character is kept, so the pair's file names keep characters
// that code page 1254 cannot hold; in cp1254 it gives the same name as core::JobName.
QString jobNameOf(const QString& path);

struct JobPaths
{
    QString dat; // folder of the chosen name, job name, ".DAT"
    QString inx; // folder of the chosen name, job name, ".INX"
    std::string jobName; // the job name as the headers carry it: cp1254, '?' for what it cannot hold
};

JobPaths jobPathsOf(const QString& chosen);

} // namespace m47
