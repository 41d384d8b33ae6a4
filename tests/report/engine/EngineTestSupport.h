#pragma once

#include "errors/ErrObject.h"
#include "report/engine/Report.h"
#include "report/engine/ReportLoader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace enginetest
{

// Writes `text` to `name` in `dir` and returns the path.
inline QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(text);
    return path;
}

// Runs `body`; returns the engine error it raised (number 0 when none).
inline ErrObject errorOf(const std::function<void()> &body)
{
    try {
        body();
    } catch (const ErrRaised &raised) {
        return raised.err();
    }
    return {};
}

} // namespace enginetest
