#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace engine
{

class Report;

// Reads a report definition (.rpt, JSON text). Every failure is an engine error with a
// Portuguese description that names the file and the place: the line and column of a
// syntax error, the path of a missing or wrong key (sections[2].objects[0].type).
class ReportLoader final
{
public:
    static std::shared_ptr<Report> load(const QString &fileName);
    // `folder` is where relative locations and pictures are read from.
    static std::shared_ptr<Report> parse(const QByteArray &text, const QString &fileName,
                                         const QString &folder);
    // True when the bytes start like an OLE compound file (the other engine's binary format).
    static bool isCompoundFile(const QByteArray &head);
};

} // namespace engine
