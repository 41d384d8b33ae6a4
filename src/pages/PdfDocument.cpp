/*
 * Writes a PDF file to a device in one pass. Each object is written as soon as it is made, and its
 * byte position is recorded in m_offsets by object number. The constructor writes the header and
 * reserves numbers 1 to 3 for the catalog, page tree and shared resources. reserveObject hands out
 * the numbers after those. Each addPage writes a deflated content stream and a page dictionary
 * that refers to objects 2 and 3. finish must come last: it writes those three objects, the
 * information object, the cross-reference table built from m_offsets, and the trailer.
 */
#include "PdfDocument.h"

#include "PdfSyntax.h"

#include <QDateTime>
#include <QIODevice>
#include <QPageSize>

namespace pages::pdf
{

Document::Document(QIODevice &device) : m_device(device), m_offsets(kResources + 1, 0)
{
    // Offsets start at the device's current position, so each recorded offset is a position in the
    // device rather than a count of bytes written here.
    m_offset = m_device.pos();
    // The binary comment line tells transfer programs the file is not plain text.
    write(QByteArrayLiteral("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
}

int Document::reserveObject()
{
    m_offsets.push_back(0);
    return int(m_offsets.size() - 1);
}

void Document::beginObject(int number)
{
    // The offset is taken before the "obj" line, so the table entry points at the object's first
    // byte; a reserved number that is never begun keeps offset 0.
    m_offsets[std::size_t(number)] = m_offset;
    write(QByteArray::number(number) + " 0 obj\n");
}

void Document::write(const char *data, qint64 size)
{
    // A failed write shows when the save file is committed.
    m_device.write(data, size);
    m_offset += size;
}

void Document::writeObject(int number, const QByteArray &body)
{
    beginObject(number);
    write(body);
    write(QByteArrayLiteral("\nendobj\n"));
}

void Document::writeStream(int number, const QByteArray &data, const QByteArray &extraKeys)
{
    beginObject(number);
    QByteArray head = "<< /Length ";
    head += QByteArray::number(data.size());
    head += extraKeys;
    head += " >>\nstream\n";
    write(head);
    write(data);
    write(QByteArrayLiteral("\nendstream\nendobj\n"));
}

void Document::writeDeflated(int number, const QByteArray &data, int level,
                             const QByteArray &extraKeys)
{
    const QByteArray deflated = qCompress(data, level);
    beginObject(number);
    QByteArray head = "<< /Length ";
    // /Length counts only the bytes after qCompress's four-byte prefix, which are the only ones
    // written below.
    head += QByteArray::number(deflated.size() - 4);
    head += " /Filter /FlateDecode";
    head += extraKeys;
    head += " >>\nstream\n";
    write(head);
    write(deflated.constData() + 4, deflated.size() - 4); // qCompress's length prefix is not zlib
    write(QByteArrayLiteral("\nendstream\nendobj\n"));
}

void Document::addPage(const QSizeF &size, const QByteArray &content, int level)
{
    const QSizeF media = size.width() > 0 && size.height() > 0
                             ? size
                             : QPageSize(QPageSize::A4).size(QPageSize::Point);
    // The contents stream gets its number and is written before the page dictionary that names it;
    // on the first page, contents is 4 and the page is 5.
    const int contents = reserveObject();
    writeDeflated(contents, content, level);
    const int page = reserveObject();
    QByteArray dict = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    appendNumber(dict, media.width());
    dict += ' ';
    appendNumber(dict, media.height());
    dict += "] /Resources 3 0 R /Contents ";
    dict += QByteArray::number(contents);
    dict += " 0 R >>";
    writeObject(page, dict);
    m_pages.push_back(page);
}

void Document::finish(const QByteArray &resources, const PdfOptions &options)
{
    writeObject(kResources, "<< /ProcSet [/PDF /Text /ImageB /ImageC]" + resources + " >>");

    QByteArray kids;
    for (const int page : m_pages)
        kids += QByteArray::number(page) + " 0 R ";
    writeObject(kPageTree, "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " +
                               QByteArray::number(quint64(m_pages.size())) + " >>");
    writeObject(kCatalog, QByteArrayLiteral("<< /Type /Catalog /Pages 2 0 R >>"));

    const int info = reserveObject();
    // The time is taken in UTC, which is why the date string ends in Z.
    const QByteArray date =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    writeObject(info, "<< /Title " + textString(options.title) + " /Creator " +
                          textString(options.creator) +
                          " /Producer (ZVPrelo) /CreationDate (D:" + date + "Z) >>");

    // startxref must give the table's own position, so it is taken before the table is written.
    const qint64 xref = m_offset;
    QByteArray table =
        "xref\n0 " + QByteArray::number(quint64(m_offsets.size())) + "\n0000000000 65535 f \n";
    // Entry 0 is the free-list head; each other number gets its offset padded to ten digits, so 15
    // becomes 0000000015.
    for (std::size_t number = 1; number < m_offsets.size(); ++number)
        table += QByteArray::number(m_offsets[number]).rightJustified(10, '0') + " 00000 n \n";
    table += "trailer\n<< /Size " + QByteArray::number(quint64(m_offsets.size())) +
             " /Root 1 0 R /Info " + QByteArray::number(info) + " 0 R >>\nstartxref\n" +
             QByteArray::number(xref) + "\n%%EOF\n";
    write(table);
}

} // namespace pages::pdf
