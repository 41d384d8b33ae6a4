#pragma once

#include <QString>

#include <functional>

namespace pages
{

// Called after each page written or printed with the pages done and the total;
// returning false cancels the job.
using Progress = std::function<bool(int done, int total)>;

// The outcome of writing or printing pages; error is a Portuguese message for the user.
struct ExportResult {
    enum class Status { Ok, Cancelled, Failed };

    Status status = Status::Ok;
    QString error;
    int pagesWritten = 0;

    bool ok() const { return status == Status::Ok; }
    bool cancelled() const { return status == Status::Cancelled; }
    bool failed() const { return status == Status::Failed; }

    static ExportResult failure(const QString &message) { return {Status::Failed, message, 0}; }
};

} // namespace pages
