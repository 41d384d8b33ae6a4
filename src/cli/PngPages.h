#pragma once

#include "pages/ExportResult.h"

#include <QList>
#include <QString>

#include <memory>

class QTemporaryDir;

namespace pages
{
class PageSource;
}

// The pages as PNG images (pagina-0001.png, ...) in a folder, written as one unit: made in
// a hidden folder inside it, then renamed over the names they replace by commit(), which
// also removes the page images of an earlier run that this run did not make. Nothing
// else in the folder is touched. Dropped without commit(), it leaves the folder as it
// found it.
class PngPages
{
public:
    explicit PngPages(QString folder);
    ~PngPages();
    PngPages(const PngPages &) = delete;
    PngPages &operator=(const PngPages &) = delete;

    // Why the folder cannot take the pages; empty when it can.
    static QString refusal(const QString &folder, const QString &input);

    // Each page is named by its number in `numbers` (from 1), or by its place when empty.
    // `progress` hears each page done and the total; returning false stops the writing, and
    // write() returns false with no message.
    bool write(const pages::PageSource &source, QString &message, const QList<int> &numbers = {},
               const pages::Progress &progress = {});
    bool commit(QString &message);

    static QString pageName(int index);

private:
    void discard();

    QString m_folder;
    bool m_createdFolder = false;
    QList<int> m_numbers; // of the pages written, from 1
    std::unique_ptr<QTemporaryDir> m_staging;
};
