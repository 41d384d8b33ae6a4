#pragma once

#include <QtGlobal>

#include <atomic>

class QFile;

namespace folha
{

// A read-only mapping of a whole file that survives the file being cut short behind it.
// Touching a page past the file's new end would kill the process with SIGBUS; here the
// signal puts a page of zeros in its place and marks the mapping as stale, so the reader
// finishes its step and then sees that the file changed.
class MappedFile
{
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    // Maps `size` bytes of the open file; false when it cannot be mapped.
    bool map(QFile &file, qint64 size);
    void unmap();

    const char *data() const { return m_data; }
    // True once a read fell past the file's end since the mapping was made.
    bool stale() const;

private:
    QFile *m_file = nullptr;
    const char *m_data = nullptr;
    qint64 m_size = 0;
    int m_slot = -1;
};

} // namespace folha
