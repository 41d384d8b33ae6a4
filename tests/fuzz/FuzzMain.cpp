// Runs a fuzz target over files and folders of inputs, as libFuzzer would over a corpus,
// for builds without libFuzzer.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

int main(int argc, char *argv[])
{
    // Counts only inputs actually passed to the target.
    int runs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        QStringList files;
        // Folders are walked recursively, including hidden files. The list is sorted so every run
        // feeds inputs in the same order.
        if (QFileInfo(path).isDir()) {
            QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
            files.sort();
        } else if (QFileInfo::exists(path)) {
            files << path;
        }
        for (const QString &file : files) {
            QFile input(file);
            // Unreadable files are skipped and not counted.
            if (!input.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = input.readAll();
            // The name is printed before the run, so a crash leaves the offending input as the
            // last line.
            std::fprintf(stderr, "%s\n", qPrintable(file));
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                   std::size_t(bytes.size()));
            ++runs;
        }
    }
    std::fprintf(stderr, "%d entradas executadas\n", runs);
    return 0;
}
