/*
 * Checks whether a path may receive output, judged by the inputs and the kind of node it names,
 * then writes either through a QSaveFile for regular or absent files or through a temporary
 * staging file for character devices and FIFOs. open() must succeed before device() is used;
 * commit() renames the save file into place or copies the staged bytes to the target, and cancel()
 * or the destructor discards whatever was started. Failures leave a Portuguese message in m_error.
 */
#include "OutputFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace pages
{

namespace
{

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool statPath(const QString &path, struct stat &info)
{
    // An empty path counts as absent; stat() follows links, so a link is judged by what it points
    // to.
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

bool isStreamed(const struct stat &info)
{
    return S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode);
}

} // namespace

bool sameFile(const QString &a, const QString &b)
{
    struct stat first {
    }, second{};
    return statPath(a, first) && statPath(b, second) && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool isRegularFile(const QString &path)
{
    struct stat info {
    };
    return statPath(path, info) && S_ISREG(info.st_mode);
}

QString outputRefusal(const QString &path, const QStringList &inputs)
{
    if (path.isEmpty())
        return u"Indique o arquivo de saída."_s;
    for (const QString &input : inputs) {
        if (sameFile(path, input))
            return u"A saída '%1' é o próprio arquivo de entrada '%2'; indique outro arquivo."_s
                .arg(native(path), native(input));
    }
    struct stat info {
    };
    // Any stat() failure, not only a missing file, passes here; open() then reports why the file
    // cannot be created.
    if (!statPath(path, info))
        return QString(); // absent: it will be created
    if (S_ISDIR(info.st_mode))
        return u"A saída '%1' é uma pasta; indique um arquivo."_s.arg(native(path));
    // Sockets and block devices are refused; character devices and FIFOs pass.
    if (!S_ISREG(info.st_mode) && !isStreamed(info))
        return u"A saída '%1' não é um arquivo comum; indique outro caminho."_s.arg(native(path));
    return QString();
}

OutputFile::OutputFile(QString path) : m_path(std::move(path)) {}

OutputFile::~OutputFile()
{
    cancel();
}

bool OutputFile::open(const QStringList &inputs)
{
    m_error = outputRefusal(m_path, inputs);
    if (!m_error.isEmpty())
        return false;
    struct stat info {
    };
    if (statPath(m_path, info) && isStreamed(info)) {
        // QTemporaryFile replaces the XXXXXX with unique characters.
        m_staging = std::make_unique<QTemporaryFile>(QDir::temp().filePath(u"zvprelo-XXXXXX"_s));
        if (m_staging->open())
            return true;
        m_error = u"Não foi possível preparar a saída '%1': %2"_s.arg(native(m_path),
                                                                      m_staging->errorString());
        // Dropped so device() and commit() never reach a file that failed to open.
        m_staging.reset();
        return false;
    }
    m_file = std::make_unique<QSaveFile>(m_path);
    if (m_file->open(QIODevice::WriteOnly))
        return true;
    m_error =
        u"Não foi possível criar o arquivo '%1': %2"_s.arg(native(m_path), m_file->errorString());
    m_file.reset();
    return false;
}

QIODevice &OutputFile::device()
{
    // Requires a successful open(); otherwise both members are null and the dereference is
    // undefined.
    if (m_staging)
        return *m_staging;
    return *m_file;
}

bool OutputFile::commit()
{
    if (m_file) {
        const bool ok = m_file->commit();
        if (!ok)
            m_error = u"Não foi possível gravar o arquivo '%1': %2"_s.arg(native(m_path),
                                                                          m_file->errorString());
        // Once released, a second commit() finds neither member and returns false.
        m_file.reset();
        return ok;
    }
    // Without a successful open() there is nothing to write, and no message is set.
    if (!m_staging)
        return false;
    // A device or FIFO takes the finished bytes in one pass; a full device says so here.
    QFile target(m_path);
    // The staging file must be rewound, since writing left its position at the end.
    bool ok = target.open(QIODevice::WriteOnly) && m_staging->seek(0);
    char buffer[1 << 16];
    while (ok && !m_staging->atEnd()) {
        const qint64 n = m_staging->read(buffer, sizeof buffer);
        // A failed read or a short write stops the copy.
        ok = n >= 0 && target.write(buffer, n) == n;
    }
    // Write errors that appear only when buffered data is flushed count as failures too.
    ok = ok && target.flush();
    if (!ok)
        m_error =
            u"Não foi possível gravar em '%1': %2"_s.arg(native(m_path), target.errorString());
    target.close();
    m_staging.reset();
    return ok;
}

void OutputFile::cancel()
{
    // cancelWriting() makes the save file discard its temporary data instead of replacing the
    // target.
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
    m_staging.reset();
}

} // namespace pages
