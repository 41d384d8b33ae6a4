#pragma once

#include <QList>
#include <QPair>
#include <QString>

// One headless rendering: a report definition (".rpt", any case) or a text report to a
// PDF, and optionally one PNG per page.
struct RenderJob
{
    QString input;
    QString pdfPath;
    QString pngFolder;
    QList<QPair<QString, QString>> parameters; // name, value as typed

    // Reads the command line; false with a Portuguese message when it is not usable.
    static bool parse(const QStringList &arguments, RenderJob &job, QString &message);
};

// Runs the job; returns the number of pages written, or -1 with a one-line message.
int render(const RenderJob &job, QString &message);
