/*
 * Writes a document's pages as numbered PNG images in two steps. write() renders each page into a
 * temporary hidden folder inside the target. commit() renames each image into place and deletes
 * older page images whose numbers this run did not make. The destructor calls discard(), which
 * drops the temporary folder and, if write() created the target folder, tries to remove that too.
 * commit() needs a write() first; without a staging folder it returns false.
 */
#include "PngPages.h"

#include "pages/OutputFile.h"
#include "pages/PageExport.h"
#include "pages/PageSource.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace
{

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

PngPages::PngPages(QString folder) : m_folder(std::move(folder)) {}

PngPages::~PngPages()
{
    discard();
}

// Returns the first reason that applies. A folder that does not exist yet is accepted, because
// write() creates it.
QString PngPages::refusal(const QString &folder, const QString &input)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return u"'%1' não é uma pasta; indique uma pasta para as imagens."_s.arg(native(folder));
    // The page names could fall on the input itself.
    if (info.exists() && pages::sameFile(folder, QFileInfo(input).absolutePath()))
        return u"A pasta de imagens '%1' contém o arquivo de entrada; indique outra pasta."_s.arg(
            native(folder));
    return QString();
}

QString PngPages::pageName(int index)
{
    // Index from 0, name from 1, padded to four digits: index 0 gives pagina-0001.png. Padding
    // never truncates, so page 12345 gives pagina-12345.png.
    return u"pagina-%1.png"_s.arg(index + 1, 4, 10, QLatin1Char('0'));
}

bool PngPages::write(const pages::PageSource &source, QString &message, const QList<int> &numbers,
                     const pages::Progress &progress)
{
    // Remembers whether the folder was made here, so discard() tries to remove it only then; rmdir
    // removes it only if it is empty.
    if (!QFileInfo::exists(m_folder)) {
        if (!QDir().mkpath(m_folder)) {
            message = u"Não foi possível criar a pasta '%1'."_s.arg(native(m_folder));
            return false;
        }
        m_createdFolder = true;
    }
    // Staging inside the target keeps the later rename on one filesystem, where it can replace a
    // file in one step.
    m_staging = std::make_unique<QTemporaryDir>(QDir(m_folder).filePath(u".zvprelo-XXXXXX"_s));
    if (!m_staging->isValid()) {
        message = u"Não foi possível gravar na pasta '%1': %2"_s.arg(native(m_folder),
                                                                     m_staging->errorString());
        return false;
    }
    const int count = source.pageCount();
    m_numbers.clear();
    for (int i = 0; i < count; ++i) {
        // Page i takes numbers[i] when one is given, otherwise i + 1.
        const int number = i < numbers.size() ? numbers.at(i) : i + 1;
        const QString name = pageName(number - 1);
        const QImage image = pages::renderPageImage(source.page(i), 96);
        if (image.isNull() || !image.save(m_staging->filePath(name), "PNG")) {
            message = u"Não foi possível gravar '%1'."_s.arg(native(QDir(m_folder).filePath(name)));
            return false;
        }
        // Only pages fully saved are recorded, so commit() moves exactly these.
        m_numbers.append(number);
        // A false from progress stops the writing with message left unchanged.
        if (progress && !progress(i + 1, count))
            return false;
    }
    return true;
}

bool PngPages::commit(QString &message)
{
    if (!m_staging)
        return false;
    const QDir folder(m_folder);
    for (const int number : std::as_const(m_numbers)) {
        // rename() replaces an older page in one step.
        const QString name = pageName(number - 1);
        const QString target = folder.filePath(name);
        if (std::rename(QFile::encodeName(m_staging->filePath(name)).constData(),
                        QFile::encodeName(target).constData()) != 0) {
            message = u"Não foi possível gravar '%1'."_s.arg(native(target));
            return false;
        }
    }
    // Pages of an earlier run that this run did not make would read as part of this report.
    static const QRegularExpression pageFile(u"^pagina-(\\d{4,})\\.png$"_s);
    const QSet<int> made(m_numbers.cbegin(), m_numbers.cend());
    for (const QString &name : folder.entryList({u"pagina-*.png"_s}, QDir::Files)) {
        const QRegularExpressionMatch match = pageFile.match(name);
        // A number made by this run is kept, whatever its file held before.
        if (match.hasMatch() && !made.contains(match.captured(1).toInt()))
            QFile::remove(folder.filePath(name));
    }
    // Resetting removes the now empty staging folder. Clearing m_createdFolder keeps the
    // destructor's discard() from removing the committed folder.
    m_staging.reset();
    m_createdFolder = false;
    return true;
}

void PngPages::discard()
{
    m_staging.reset();
    if (m_createdFolder)
        QDir().rmdir(m_folder);
    m_createdFolder = false;
}
