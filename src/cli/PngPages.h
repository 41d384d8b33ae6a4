#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

namespace pages {
class PageSource;
}

// The pages as PNG images (pagina-0001.png, ...) in a folder, written as one unit: made in
// a hidden folder inside it, then renamed over the names they replace by commit(), which
// also removes pages of an earlier, longer run. Nothing else in the folder is touched.
// Dropped without commit(), it leaves the folder as it found it.
class PngPages
{
public:
    explicit PngPages(QString folder);
    ~PngPages();
    PngPages(const PngPages &) = delete;
    PngPages &operator=(const PngPages &) = delete;

    // Why the folder cannot take the pages; empty when it can.
    static QString refusal(const QString &folder, const QString &input);

    bool write(const pages::PageSource &source, QString &message);
    bool commit(QString &message);

    static QString pageName(int index);

private:
    void discard();

    QString m_folder;
    bool m_createdFolder = false;
    int m_pages = 0;
    std::unique_ptr<QTemporaryDir> m_staging;
};
