#pragma once

#include "pages/PageSource.h"

#include <QList>

#include <memory>

// Some pages of a complete source, in the order given, as a source of their own: PDF,
// images and printing then take only those pages.
class SelectedPages final : public pages::PageSource
{
    Q_OBJECT
public:
    SelectedPages(std::shared_ptr<pages::PageSource> source, QList<int> indices);

    int pageCount() const override { return int(m_indices.size()); }
    QSizeF pageSize(int index) const override { return m_source->pageSize(m_indices.at(index)); }
    pages::Page page(int index) const override { return m_source->page(m_indices.at(index)); }
    QString pageText(int index) const override { return m_source->pageText(m_indices.at(index)); }
    QStringList inputFiles() const override { return m_source->inputFiles(); }

    // The page's number in the whole document, from 1.
    int documentPageNumber(int index) const { return m_indices.at(index) + 1; }

private:
    std::shared_ptr<pages::PageSource> m_source;
    QList<int> m_indices;
};
