#pragma once

#include "PageExport.h"

#include <QByteArray>
#include <QSizeF>

#include <vector>

class QIODevice;

namespace pages::pdf
{

// The objects of a PDF file written one after another as they come, pages included, with
// the page tree, the document information and the cross-reference table at the end. Every
// page shares one resource dictionary, written last, when all its fonts are known.
class Document final
{
public:
    static constexpr int kCatalog = 1;
    static constexpr int kPageTree = 2;
    static constexpr int kResources = 3;

    explicit Document(QIODevice &device);

    int reserveObject();
    void beginObject(int number);
    // "number 0 obj", the body, "endobj".
    void writeObject(int number, const QByteArray &body);
    void writeStream(int number, const QByteArray &data, const QByteArray &extraKeys = {});
    // The data deflated at the given zlib level, as a stream with /FlateDecode.
    void writeDeflated(int number, const QByteArray &data, int level,
                       const QByteArray &extraKeys = {});
    // A page at its size (A4 when it has none) drawn by the content stream.
    void addPage(const QSizeF &size, const QByteArray &content, int level);
    // The shared resources (the inside of their dictionary), the page tree, the catalog,
    // the document information and the cross-reference table. Call once, after the last page.
    void finish(const QByteArray &resources, const PdfOptions &options);

private:
    void write(const char *data, qint64 size);
    void write(const QByteArray &data) { write(data.constData(), data.size()); }

    QIODevice &m_device;
    qint64 m_offset = 0;
    std::vector<qint64> m_offsets; // by object number, from 1
    std::vector<int> m_pages;      // page objects
};

} // namespace pages::pdf
