#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;
class QSaveFile;
class QTemporaryFile;

namespace pages
{

// True when both paths name one existing file (same device and inode, links followed).
bool sameFile(const QString &a, const QString &b);

// True for an existing regular file (links followed): the only kind ever removed.
bool isRegularFile(const QString &path);

// Why output may not go to `path`, in Portuguese; empty when it may. Refused: one of the
// `inputs` (written over, it would be lost), a folder, and special files other than
// character devices and FIFOs.
QString outputRefusal(const QString &path, const QStringList &inputs = {});

// One output written as a unit. A regular file (or an absent one) is written under a
// temporary name and renamed over the target only by commit(); a character device or a
// FIFO gets the finished bytes at commit(), never a file renamed over its node. Until
// commit() nothing reaches the target, and a failed or cancelled output leaves none.
class OutputFile
{
public:
    explicit OutputFile(QString path);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // False with errorString() when the path is refused or cannot be written.
    bool open(const QStringList &inputs = {});
    // Seekable and resizable whatever the target is.
    QIODevice &device();
    bool commit();
    void cancel();
    QString errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QTemporaryFile> m_staging; // for devices and FIFOs
};

} // namespace pages
