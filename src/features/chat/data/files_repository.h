#pragma once

#include "core/models/team_meeting_records.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace vesk {

// The member's recent files, newest first, as the attach dialog offers them. The files area
// provides the service's implementation; until a container holds one, the empty one answers.
class FilesRepository {
public:
    virtual ~FilesRepository() = default;
    // Fails with ApiFailure when the service cannot answer.
    virtual QCoro::Task<QList<FileItem>> fetchRecentFiles() = 0;
};

// No files service: no recent files.
class AucunFichier : public FilesRepository {
public:
    QCoro::Task<QList<FileItem>> fetchRecentFiles() override { co_return QList<FileItem>(); }
    static AucunFichier &instance()
    {
        static AucunFichier none;
        return none;
    }
};

} // namespace vesk
